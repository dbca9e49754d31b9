#!/bin/sh
# Runs one test with a HOME and XDG folders of its own, never the user's,
# and removes them afterwards.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-test.XXXXXX")
mkdir -p "$dir/.config" "$dir/.local/share" "$dir/.cache"
export HOME="$dir" XDG_CONFIG_HOME="$dir/.config" XDG_DATA_HOME="$dir/.local/share" \
    XDG_CACHE_HOME="$dir/.cache"
"$@"
rc=$?
rm -rf "$dir"
exit $rc
