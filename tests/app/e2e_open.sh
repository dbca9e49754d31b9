#!/bin/sh
# End to end: the real program under Xvfb in a private session bus. Started
# with a calendar, its main window carries the file's name as its title; a
# second start with another calendar hands it to the first and exits, and the
# title changes. The about window, opened from the Help menu, has no menus of
# its own: Ctrl+W in it leaves the main window and the program running. A
# first start with a file: URL of another host says so and lists nothing.
# Skips (77) when the tools are missing.
set -u
program=$1
e2e=$(cd "$(dirname "$0")/../common" && pwd)/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
e2e_calendars "$work" first second

cat >"$work/inside.sh" <<'INSIDE'
program=$1 work=$2

e2e_program "$work/first.ics" "$work/first.log"
window=$main_window
echo "the running program shows first.ics"

timeout 30 "$program" "$work/second.ics" >"$work/second.log" 2>&1
rc=$?
[ $rc -eq 0 ] || { cat "$work/second.log"; fail "the second start exited with $rc"; }
kill -0 "$app_pid" 2>/dev/null || fail "the first program has gone"
second=$(window_titled 'second\.ics') || fail "the title did not change to second.ics"
[ "$second" = "$window" ] || fail "second.ics is shown in another window"
echo "the second start handed second.ics over and exited"

# The about window from the Help menu: File's menu, one to the left (Help),
# its first item.
xdotool windowfocus --sync "$window" key alt+f Left Return
about=$(window_titled 'About') || fail "the about window did not open"
# Keys are handled in order: had Ctrl+W reached the menus, the main window
# would be closed before Escape closes the about window.
xdotool windowfocus --sync "$about" key ctrl+w
xdotool windowfocus --sync "$about" key Escape
gone About || fail "Escape did not close the about window"
shown=$(xdotool search --onlyvisible --name '^second\.ics$' 2>/dev/null | head -n 1)
[ "$shown" = "$window" ] || fail "Ctrl+W in the about window closed the main window"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the about window"
echo "Ctrl+W in the about window left the main window and the program running"

# Quit as the user does; the settings are written at quit.
e2e_quit "$window"
[ $app_status -eq 0 ] || fail "the program exited with $app_status"
grep -q '^\[mysql-table\]' "$HOME/.config/orvanel-prefs.ini" || fail "the settings were not written at quit"
echo "Ctrl+Q quit the program"

# The host "tmp" (under /tmp): not the file of that path here.
remote="file:/$work/first.ics"
"$program" "$remote" >"$work/remote.log" 2>&1 &
app_pid=$!
message=$(window_titled Orvanel) || { cat "$work/remote.log"; fail "no message for $remote"; }
keys "$message" Return
main=$(window_titled Untitled) || fail "no empty main window after the message"
xdotool search --onlyvisible --name '^first\.ics$' >/dev/null && fail "$remote was listed as a file here"
e2e_quit "$main"
echo "a first start refused $remote with a message"
INSIDE

e2e_xvfb "$work" bus "$work/inside.sh" "$program" "$work"
