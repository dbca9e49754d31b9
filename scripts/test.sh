#!/bin/sh
# Sets up and builds (see setup.sh), then runs every test with the services
# they need, started here and stopped by PID at the end: a private D-Bus
# session with an unlocked Secret Service, and a throwaway MariaDB on
# 127.0.0.1 (see mariadb.sh). Also runs the reader's fuzz target.
set -eu
cd "$(dirname "$0")/.."
. scripts/mariadb.sh
scripts/setup.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-services.XXXXXX")
bus_pid=""
keyring_pid=""
stop_services() {
    mariadb_stop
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

mariadb_start "$work"

ctest --test-dir "${ORVANEL_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" ${ORVANEL_CTEST_ARGS:-}

# The reader's fuzz target: a clang build of its own with sanitizers, run for
# about 30 seconds on the committed seeds and the real-world calendars beside
# the checkout. Any crash, hang or sanitizer report fails the script.
fuzz_build="${ORVANEL_BUILD_DIR:-build}/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz_build" -DORVANEL_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz_build" -j4 >/dev/null
mkdir -p "$work/fuzz-corpus"
seeds="tests/fuzz/seeds"
[ -d ../shared/corpus ] && seeds="$seeds ../shared/corpus"
# shellcheck disable=SC2086
if ! "$fuzz_build/bin/fuzz_reader" -max_total_time=30 -max_len=16384 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$fuzz_build/" "$work/fuzz-corpus" $seeds \
        >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "The reader's fuzz target failed; the input that did it is in $fuzz_build/" >&2
    exit 1
fi
echo "Reader fuzz target: $(grep -E '^Done [0-9]+ runs' "$work/fuzz.log")"
