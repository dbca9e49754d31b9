#!/bin/sh
# End to end: the real program under Xvfb in a private session bus, started
# while the owner of its bus name goes away: a stand-in that leaves without
# an answer when asked to open a file, at once or after more than half the
# hand-over's bound, one that answers as a program that quits and still
# holds the name a moment, and the program itself quitting (Ctrl+Q) while a
# keyring that does not answer holds its save. The later start runs as the
# program then and lists its file, and it reads the settings that the
# quitting program saved. A file handed over to a start whose main thread
# is held just as it becomes the program is listed there. Skips (77) when
# the tools are missing or a thread cannot be held.
set -u
program=$1 stand_in=$2 hold=$3
e2e=$(cd "$(dirname "$0")/../common" && pwd)/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon gnome-keyring-daemon python3

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e-gone.XXXXXX")
trap 'rm -rf "$work"' EXIT
e2e_calendars "$work" a b c

cat >"$work/inside.sh" <<'INSIDE'
program=$1 stand_in=$2 hold=$3 work=$4
trap '[ -n "$session_keyring_pid" ] && kill -CONT "$session_keyring_pid"; e2e_end' EXIT

# Waits up to 20 seconds for the file $1 to hold the pattern $2.
logged() {
    i=0
    until grep -q "$2" "$1" 2>/dev/null; do
        i=$((i + 1))
        [ $i -gt 400 ] && return 1
        sleep 0.05
    done
}

# A stand-in owns the name: asked to open a.ics, it leaves without an
# answer; asked to open c.ics, it leaves so too once the later start has
# waited for more than half the bound; asked to open b.ics, it answers as a
# program that quits, and lets go of the name once the later start waits for
# it.
for case in leave:a late:c quit:b; do
    mode=${case%:*} file=${case#*:}.ics
    "$stand_in" "$mode" >"$work/stand-in.log" 2>&1 &
    stand_in_pid=$!
    logged "$work/stand-in.log" ready || { cat "$work/stand-in.log"; fail "the stand-in did not take the name"; }
    e2e_program "$work/$file" "$work/later.log"
    e2e_ended "$stand_in_pid" 30 || fail "the stand-in did not end"
    kill -0 "$app_pid" 2>/dev/null || fail "the start that found the stand-in has ended"
    echo "the stand-in that does \"$mode\" went; the later start runs as the program and lists $file"
    e2e_quit "$main_window"
    [ $app_status -eq 0 ] || fail "the program exited with $app_status"
done

# An older settings file with the password in it, and a keyring that does
# not answer (stopped): the start tells that the keyring did not take the
# password, and each save waits 5 s for it.
e2e_settings 127.0.0.1 3306 user secret db events
kill -STOP "$session_keyring_pid"
"$program" "$work/a.ics" >"$work/first.log" 2>&1 &
app_pid=$!
first_pid=$app_pid
message=$(window_titled Orvanel) || { cat "$work/first.log"; fail "no message about the keyring"; }
keys "$message" Return
main=$(window_titled 'a\.ics') || { cat "$work/first.log"; fail "a.ics was not listed"; }
# "Line No" unticked: the settings saved at quit hold it.
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" 70 $((HEIGHT - 75))

# Ctrl+Q; once the windows have closed, and the save waits on the keyring,
# a later start with c.ics.
keys "$main" ctrl+q
gone 'a\.ics' || fail "Ctrl+Q did not close the main window"
kill -0 "$first_pid" 2>/dev/null || fail "the program ended without waiting on the keyring"
"$program" "$work/c.ics" >"$work/later.log" 2>&1 &
later_pid=$!
e2e_ended "$first_pid" 30 || fail "the quitting program did not end"
app_pid=$later_pid
[ $ended -eq 0 ] || fail "the quitting program exited with $ended"
kill -0 "$later_pid" 2>/dev/null || { cat "$work/later.log"; fail "the later start ended"; }
flags() { sed -n 2p "$HOME/.config/orvanel-prefs.ini"; }
[ "$(flags)" = 0.1.1.1.1.1.1.1.1.1.1 ] || fail "the quitting program saved the columns $(flags)"
# It runs as the program, with the settings saved meanwhile: its own start
# waits on the keyring too.
message=$(window_titled Orvanel) || { cat "$work/later.log"; fail "the later start shows no message"; }
keys "$message" Return
main=$(window_titled 'c\.ics') || { cat "$work/later.log"; fail "the later start does not list c.ics"; }
echo "a start while the program quit runs as the program and lists c.ics"
kill -CONT "$session_keyring_pid"
e2e_quit "$main"
[ "$(flags)" = 0.1.1.1.1.1.1.1.1.1.1 ] || fail "the later program saved the columns $(flags)"
echo "the later program read, and saved, the settings that the quitting one had saved"

# A stand-in answers as a program that quits, and hands the name on to a
# later start with b.ics once that start waits for it, while the start's
# main thread is held; a third start hands a.ics over to it meanwhile and
# ends with 0. Once its main thread runs again, it lists b.ics, then a.ics.
# No settings: no message holds the list back.
rm -f "$HOME/.config/orvanel-prefs.ini"
mkfifo "$work/hand" "$work/hold"
"$stand_in" hand <"$work/hand" >"$work/stand-in.log" 2>&1 &
stand_in_pid=$!
exec 7>"$work/hand"
logged "$work/stand-in.log" ready || { cat "$work/stand-in.log"; fail "the stand-in did not take the name"; }
"$hold" "$program" "$work/b.ics" <"$work/hold" >"$work/held.log" 2>&1 &
app_pid=$!
exec 8>"$work/hold"
logged "$work/stand-in.log" waiting || fail "the later start does not wait for the name"
echo hold >&8
if ! logged "$work/held.log" held; then
    cat "$work/held.log"
    e2e_ended "$app_pid" 30 && [ $ended -eq 77 ] && { echo "SKIP: a thread cannot be held here"; exit 77; }
    fail "its main thread was not held"
fi
echo >&7
e2e_ended "$stand_in_pid" 30 || fail "the stand-in did not end"
timeout 60 "$program" "$work/a.ics" >"$work/third.log" 2>&1
rc=$?
[ $rc -eq 0 ] || { cat "$work/third.log"; fail "the third start exited with $rc"; }
echo go >&8
exec 7>&- 8>&-
main=$(window_titled 'a\.ics') || { cat "$work/held.log"; fail "a.ics, handed over with 0, is not listed"; }
echo "a file handed over while a start became the program is listed there"
e2e_quit "$main"
[ $app_status -eq 0 ] || fail "the program exited with $app_status"
INSIDE

e2e_xvfb "$work" keyring "$work/inside.sh" "$program" "$stand_in" "$hold" "$work"
