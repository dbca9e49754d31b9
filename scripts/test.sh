#!/bin/sh
# Sets up and builds (see setup.sh), then runs every test with the services
# they need: a private D-Bus session with an unlocked Secret Service, started
# here and stopped by PID at the end. Also runs the reader's fuzz target.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-services.XXXXXX")
bus_pid=""
keyring_pid=""
stop_services() {
    [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop_services EXIT INT TERM

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
bus_pid=$(dbus-daemon --session --fork --print-pid=1 --address="unix:path=$work/bus" | head -n 1)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
printf '%s' "orvanel-test" | HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_RUNTIME_DIR="$work/runtime" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
keyring_pid=$!
# The keyring is ready when it owns its bus name.
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true"; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then echo "The Secret Service did not start:" >&2; cat "$work/keyring.log" >&2; exit 1; fi
    sleep 0.05
done

ctest --test-dir "${ORVANEL_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" ${ORVANEL_CTEST_ARGS:-}
