#!/bin/sh
# Sets up and builds (see setup.sh), then runs every test with the services
# they need, started here and stopped by PID at the end: a private D-Bus
# session with an unlocked Secret Service, and a throwaway MariaDB on
# 127.0.0.1 (see session.sh and mariadb.sh). Also runs the reader's fuzz target.
#
#   scripts/test.sh [--sanitize]
#
# --sanitize builds into build-sanitize/ (or $ORVANEL_BUILD_DIR) with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there.
# A report ends the process that made it and fails the script, also one of a
# program that a test starts; each is shown at the end. Leaks inside system
# libraries are not reported: tests/lsan-suppressions.txt names each with
# its reason.
set -eu
cd "$(dirname "$0")/.."

sanitize=""
for argument in "$@"; do
    case "$argument" in
    --sanitize)
        sanitize=1
        ORVANEL_BUILD_DIR=${ORVANEL_BUILD_DIR:-build-sanitize}
        ORVANEL_CMAKE_ARGS="-DORVANEL_SANITIZE=ON ${ORVANEL_CMAKE_ARGS:-}"
        export ORVANEL_BUILD_DIR ORVANEL_CMAKE_ARGS
        ;;
    *)
        echo "usage: scripts/test.sh [--sanitize]" >&2
        exit 2
        ;;
    esac
done
. scripts/mariadb.sh
. scripts/session.sh
ORVANEL_CMAKE_ARGS="-DBUILD_TESTING=ON ${ORVANEL_CMAKE_ARGS:-}" scripts/setup.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-services.XXXXXX")
stop_services() {
    mariadb_stop
    session_stop
    rm -rf "$work"
}
trap stop_services EXIT INT TERM

session_start "$work" keyring

mariadb_start "$work"

if [ -n "$sanitize" ]; then
    # Reports go to files here, one per process that made one; a leak that
    # the suppressions name makes none.
    reports="$work/sanitizer"
    ASAN_OPTIONS="log_path=$reports"
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0:log_path=$reports"
    UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports"
    export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

status=0
# shellcheck disable=SC2086
ctest --test-dir "${ORVANEL_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" \
    ${ORVANEL_CTEST_ARGS:-} || status=$?
if [ -n "$sanitize" ]; then
    unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
    for report in "$reports".*; do
        [ -e "$report" ] || continue
        cat "$report" >&2
        status=1
    done
fi
[ "$status" -eq 0 ] || exit "$status"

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
