#!/usr/bin/env python3
"""Compiles each probe of the build's compile_commands.json with its own
library's flags (syntax only) and checks what its include finds.

Arguments: the build folder, then PROBE=seen or PROBE=unseen for each probe,
where PROBE is the name of its source file without ".cpp". An unseen header
must stop the compiler with "No such file or directory"; a seen one must
compile. Exits 1 on the first probe that does otherwise.
"""

import json
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def syntax_only(command):
    # The build's own command, checking the syntax instead of writing an object.
    words = shlex.split(command)
    at = words.index("-o")
    del words[at : at + 2]
    return ["-fsyntax-only" if word == "-c" else word for word in words]


def main():
    build, probes = sys.argv[1], dict(arg.split("=", 1) for arg in sys.argv[2:])
    with open(f"{build}/compile_commands.json") as f:
        entries = {e["file"].rsplit("/", 1)[-1][:-4]: e for e in json.load(f)}

    def run(name):
        entry = entries[name]
        done = subprocess.run(syntax_only(entry["command"]), cwd=entry["directory"],
                              capture_output=True, text=True)
        return name, done.returncode, done.stderr

    failed = False
    with ThreadPoolExecutor() as pool:
        for name, code, errors in pool.map(run, probes):
            unseen = "No such file or directory" in errors
            if probes[name] == "unseen" and not unseen:
                print(f"{name}: the header was found, or another error:\n{errors}")
                failed = True
            elif probes[name] == "seen" and code != 0:
                print(f"{name}: does not compile:\n{errors}")
                failed = True
            else:
                print(f"{name}: {probes[name]}, as it must be")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
