#!/bin/sh
# End to end: the real program under Xvfb with a window manager (openbox), in
# a private session bus, asked again and again by second starts of the real
# program while it is minimised, shows its preferences, tells why two
# calendars could not be opened, waits on a MySQL server that never answers,
# and is stopped. Each second start is answered where the program can answer
# (while it waits on the server: before the wait has ended), none opens a
# window of its own, and each request runs in its turn once the window in
# front has closed. Skips (77) when the tools are missing.
set -u
program=$1
e2e=$(cd "$(dirname "$0")/../common" && pwd)/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon gnome-keyring-daemon openbox python3

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e-busy.XXXXXX")
silent_pid=""
trap '[ -n "$silent_pid" ] && kill "$silent_pid"; rm -rf "$work"' EXIT
e2e_calendars "$work" first second

# A MySQL server that takes connections and never says a word; it tells of
# each connection it took.
python3 -u -c '
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
print(server.getsockname()[1])
kept = []
while True:
    connection, _ = server.accept()
    kept.append(connection)
    print("connected")
' >"$work/silent.log" &
silent_pid=$!
i=0
until [ -s "$work/silent.log" ]; do
    i=$((i + 1))
    [ $i -gt 200 ] && fail "the silent server did not start"
    sleep 0.05
done
port=$(head -n 1 "$work/silent.log")

# The settings: the silent server, the summary mapped.
e2e_settings 127.0.0.1 "$port" user secret db events "5=1:title (text)"

cat >"$work/inside.sh" <<'INSIDE'
program=$1 work=$2

# Starts the program again with the arguments given; its exit status goes
# into $rc, its output into $work/later.log, how long it ran (ms) into $took.
later() {
    start=$(date +%s%N)
    timeout 60 "$program" "$@" >"$work/later.log" 2>&1
    rc=$?
    took=$((($(date +%s%N) - start) / 1000000))
}
# A later start that is answered: gone with 0 (one that has no answer
# within the hand-over's bound ends with 1).
answered() {
    later "$@"
    [ $rc -eq 0 ] || { cat "$work/later.log"; fail "the later start exited with $rc"; }
}
# The program's windows titled with a calendar's name: exactly its main window.
one_main_window() {
    shown=$(xdotool search --onlyvisible --name '\.ics$' 2>/dev/null)
    [ "$shown" = "$main" ] || fail "windows of calendars: $(echo $shown) instead of $main"
}
# The visible message window other than $1, waited for up to 20 seconds.
another_message() {
    i=0
    while [ $i -lt 200 ]; do
        for id in $(xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null); do
            [ "$id" != "$1" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
messages() { xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null | wc -l; }

e2e_window_manager "$work/openbox.log"
e2e_program "$work/first.ics" "$work/program.log"
main=$main_window

# Minimised: a start without a file brings the window back, active.
xdotool windowminimize --sync "$main"
answered
i=0
until [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "the minimised window did not come back"
    sleep 0.1
done
one_main_window
echo "a minimised window came back, active, for a start without a file"

# The preferences open: the calendar waits for them, which keep the focus.
keys "$main" ctrl+comma
prefs=$(window_titled Preferences) || fail "Preferences... opened no window"
answered "$work/second.ics"
sleep 1
[ "$(xdotool getactivewindow)" = "$prefs" ] || fail "the preferences lost the focus"
xdotool search --onlyvisible --name '^first\.ics$' >/dev/null || fail "the list changed under the preferences"
one_main_window
keys "$prefs" Escape
gone Preferences || fail "Escape did not close the preferences"
[ "$(window_titled 'second\.ics')" = "$main" ] || fail "second.ics was not listed after the preferences"
echo "second.ics waited for the preferences to close, which kept the focus"

# Two calendars that are gone: two messages, one after the other.
answered "$work/gone-a.ics"
first_message=$(window_titled Orvanel) || fail "no message for gone-a.ics"
answered "$work/gone-b.ics"
sleep 1
[ "$(messages)" -eq 1 ] || fail "$(messages) messages at once"
keys "$first_message" Return
second_message=$(another_message "$first_message") || fail "the second message did not come"
[ "$(messages)" -eq 1 ] || fail "$(messages) messages at once"
keys "$second_message" Return
gone Orvanel || fail "the second message did not close"
grep -q "Recursive call" "$work/program.log" && fail "a message was shown inside another"
echo "two calendars that were gone gave two messages in turn"

# "Export to MySQL" of first.ics on the server that never answers: the
# program waits up to its 10-s bound, and a later start is answered
# meanwhile. (Opening the preferences connected to it once already.)
answered "$work/first.ics"
[ "$(window_titled 'first\.ics')" = "$main" ] || fail "first.ics was not listed"
connections=$(grep -c connected "$work/silent.log")
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" 780 $((HEIGHT - 44))
i=0
until [ "$(grep -c connected "$work/silent.log")" -gt "$connections" ]; do
    i=$((i + 1))
    [ $i -gt 200 ] && fail "the export did not reach the silent server"
    sleep 0.05
done
answered "$work/second.ics"
# The wait ends with the export's message: none yet.
[ "$(messages)" -eq 0 ] || fail "the later start ended only after the wait on the server"
echo "a later start took $took ms while the program waited on the silent server"
message=$(window_titled Orvanel) || fail "no message after the wait"
one_main_window
xdotool search --onlyvisible --name '^second\.ics$' >/dev/null && fail "second.ics was listed during the message"
keys "$message" Return
[ "$(window_titled 'second\.ics')" = "$main" ] || fail "second.ics was not listed after the message"
echo "second.ics was listed once the export's message had closed"

# Stopped: the later start says so and opens no window of its own.
kill -STOP "$app_pid"
later "$work/second.ics"
kill -CONT "$app_pid"
[ $rc -ne 0 ] && [ $rc -ne 124 ] || { cat "$work/later.log"; fail "the later start exited with $rc"; }
grep -q "orvanel: The running program does not answer" "$work/later.log" ||
    { cat "$work/later.log"; fail "the later start did not say why"; }
one_main_window
echo "a later start at a stopped program said so after $took ms and opened no window"

e2e_quit "$main"
[ $app_status -eq 0 ] || fail "the program exited with $app_status"
echo "Ctrl+Q quit the program"
INSIDE

e2e_xvfb "$work" keyring "$work/inside.sh" "$program" "$work"
