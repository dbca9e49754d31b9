#!/bin/sh
# From the command to the main window showing a calendar: scripts/start.sh
# with an up-to-date build against the built program started directly, in
# turns, so that both see the machine alike. Both run from the calendar's
# folder under an Xvfb and a session bus of their own; window_shown.py times
# each up to its window titled with the calendar's name, then ends it. Prints
# every pair and the median ratio, start.sh's time over the program's.
#
#   bench/start_window.sh [PAIRS]
#
# The first start of each, not counted, builds what is out of date and brings
# the files into the page cache.
set -eu
checkout=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-10}
e2e=$checkout/tests/common/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon python3

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config" "$work/runtime"
chmod 700 "$work/runtime"
printf 'BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240110T090000\nSUMMARY:bench\nEND:VEVENT\nEND:VCALENDAR\n' \
    >"$work/bench.ics"

cat >"$work/inside.sh" <<'INSIDE'
checkout=$1 work=$2 pairs=$3
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
cd "$work"
shown() { python3 "$checkout/bench/window_shown.py" "$@" bench.ics; }
# An hour for the first: it may build the program.
shown --within 3600 bench.ics "$checkout/scripts/start.sh" >/dev/null ||
    fail "scripts/start.sh showed no window"
program=$(cd "$checkout/${ORVANEL_BUILD_DIR:-build}" && pwd)/bin/orvanel
shown bench.ics "$program" >/dev/null || fail "$program showed no window"
: >"$work/ratios"
for _ in $(seq "$pairs"); do
    start=$(shown bench.ics "$checkout/scripts/start.sh") || fail "scripts/start.sh showed no window"
    direct=$(shown bench.ics "$program") || fail "$program showed no window"
    awk -v a="$start" -v b="$direct" -v ratios="$work/ratios" 'BEGIN {
        printf "scripts/start.sh %.0f ms   orvanel %.0f ms   ratio %.2f\n", a, b, a / b
        print a / b >>ratios }'
done
sort -n "$work/ratios" | awk '{ r[NR] = $1 } END {
    m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "median ratio %.2f over %d pairs\n", m, NR }'
INSIDE

e2e_xvfb "$work" bus "$work/inside.sh" "$checkout" "$work" "$pairs"
