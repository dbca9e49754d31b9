#!/usr/bin/env python3
"""Runs a command and waits until a window titled TITLE is shown on the X
display of $DISPLAY: mapped, with that title. Prints the milliseconds from the
command's start to then, ends the command (SIGTERM) and waits for it.

    window_shown.py [--within SECONDS] TITLE COMMAND [ARG ...]

Exits with 1 when the command ends first or no such window shows within the
given seconds (60 unless told). Listens to the X server's events rather than asking it again and
again, so that the time is the window's own and the waiting takes no turns
from the program."""
import ctypes
import select
import subprocess
import sys
import time

MAP_NOTIFY = 19
PROPERTY_NOTIFY = 28
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22
WM_NAME = 39  # a predefined atom
ANY_PROPERTY_TYPE = 0

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
# A window may go before its title is read: its error must not end this
# program, as Xlib's default handler would.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)
x11.XSetErrorHandler(ignore_errors)


def title_of(display, window):
    kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, WM_NAME, 0, 1024, 0, ANY_PROPERTY_TYPE,
                              ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                              ctypes.byref(left), ctypes.byref(data)) != 0 or not data:
        return b""
    title = ctypes.string_at(data, count.value) if size.value == 8 else b""
    x11.XFree(data)
    return title


def main():
    arguments = sys.argv[1:]
    within_s = 60.0
    if arguments[:1] == ["--within"] and len(arguments) > 1:
        within_s = float(arguments[1])
        arguments = arguments[2:]
    if len(arguments) < 2:
        sys.exit("usage: window_shown.py [--within SECONDS] TITLE COMMAND [ARG ...]")
    title, command = arguments[0].encode(), arguments[1:]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("window_shown.py: no X display")
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    start = time.monotonic()
    process = subprocess.Popen(command)
    # An event is a union of 24 longs: its type is the first int; a mapped
    # window is the sixth long, a window whose property changed the fifth.
    event = (ctypes.c_long * 24)()
    try:
        while time.monotonic() - start < within_s:
            while x11.XPending(display):
                x11.XNextEvent(display, event)
                kind = event[0] & 0xFFFFFFFF
                if kind == MAP_NOTIFY:
                    window = event[5]
                    # Its title may come after it is mapped.
                    x11.XSelectInput(display, window, PROPERTY_CHANGE_MASK)
                elif kind == PROPERTY_NOTIFY:
                    window = event[4]
                else:
                    continue
                if title_of(display, window) == title:
                    print(f"{(time.monotonic() - start) * 1000:.1f}")
                    return 0
            if process.poll() is not None:
                print(f"window_shown.py: {command[0]} ended with {process.returncode} "
                      f"before a window titled {arguments[0]} showed", file=sys.stderr)
                return 1
            # Woken by the server's next event, or in a while to see whether
            # the command has ended.
            select.select([x11.XConnectionNumber(display)], [], [], 0.1)
        print(f"window_shown.py: no window titled {arguments[0]} within {within_s:g} s",
              file=sys.stderr)
        return 1
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait()


sys.exit(main())
