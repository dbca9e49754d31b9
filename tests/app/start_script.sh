#!/bin/sh
# scripts/start.sh (given as $1), run from another folder with a relative file
# name, hands the program the file of that folder, not the checkout's one of
# the same name. It runs in a copy of the checkout whose set-up builds nothing
# and whose program only tells which file its argument names.
set -u
start=$1
fail() {
    echo "FAIL: $*"
    exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-start.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/checkout/scripts" "$work/checkout/build/bin" "$work/elsewhere"
cp "$start" "$work/checkout/scripts/start.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/checkout/scripts/setup.sh"
printf '#!/bin/sh\nreadlink -f "$1" >"%s"\n' "$work/opened" >"$work/checkout/build/bin/orvanel"
chmod +x "$work/checkout/scripts/start.sh" "$work/checkout/scripts/setup.sh" \
    "$work/checkout/build/bin/orvanel"
for folder in checkout elsewhere; do
    printf 'BEGIN:VCALENDAR\nEND:VCALENDAR\n' >"$work/$folder/work.ics"
done

(cd "$work/elsewhere" && DISPLAY=:0 ../checkout/scripts/start.sh work.ics) ||
    fail "start.sh exited with $?"
[ -s "$work/opened" ] || fail "the program was not started"
opened=$(cat "$work/opened")
[ "$opened" = "$(readlink -f "$work/elsewhere/work.ics")" ] ||
    fail "the program was handed $opened"
echo "start.sh from another folder hands over that folder's work.ics"
