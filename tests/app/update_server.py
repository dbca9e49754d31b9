#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the update check's tests.

Prints the port it listens on, then the request line of every request it
receives, one a line. Every connection gets the behaviour chosen by --mode:

  reply    the status and the body at once
  drip     the headers, then the body one byte every --interval seconds
  stall    the headers and the body up to --cut bytes, then silence
  short    the headers and the body up to --cut bytes, then the connection closes
  endless  the headers without a length, then data without end
  silent   accepts and reads the request, sends nothing

Runs until it is terminated. With --port it listens on that port, for a
program built with that server's address.
"""

import argparse
import socket
import sys
import threading
import time


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
    return data.split(b"\r\n", 1)[0].decode("latin-1")


def headers(status, length=None):
    lines = [f"HTTP/1.1 {status} Status", "Content-Type: text/javascript", "Connection: close"]
    if length is not None:
        lines.append(f"Content-Length: {length}")
    return ("\r\n".join(lines) + "\r\n\r\n").encode("ascii")


def hold(conn):
    # Keeps the connection open until the client goes away.
    while conn.recv(4096):
        pass


def serve(conn, args):
    with conn:
        request = read_request(conn)
        if request is None:
            return
        print(request, flush=True)
        body = args.body.encode("utf-8")
        try:
            if args.mode == "silent":
                hold(conn)
            elif args.mode == "reply":
                conn.sendall(headers(args.status, len(body)) + body)
            elif args.mode == "drip":
                conn.sendall(headers(args.status, len(body)))
                for i in range(len(body)):
                    time.sleep(args.interval)
                    conn.sendall(body[i : i + 1])
            elif args.mode in ("stall", "short"):
                conn.sendall(headers(args.status, len(body)) + body[: args.cut])
                if args.mode == "stall":
                    hold(conn)
            elif args.mode == "endless":
                conn.sendall(headers(args.status))
                chunk = b"x" * 4096
                while True:
                    conn.sendall(chunk)
        except OSError:
            pass  # the client went away


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", default="reply",
                        choices=["reply", "drip", "stall", "short", "endless", "silent"])
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--body", default="")
    parser.add_argument("--interval", type=float, default=1.0)
    parser.add_argument("--cut", type=int, default=0)
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen()
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
