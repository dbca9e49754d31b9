#!/bin/sh
# End to end: the real program under Xvfb in a private session, ended by a
# signal as a session's end, Ctrl+C or a closed terminal do (SIGTERM, SIGINT,
# SIGHUP): it quits as Ctrl+Q does, with status 0 and its settings saved,
# also behind a modal window and when a second signal comes while it saves
# them; a later start that waits for it meanwhile runs as the program and
# lists its file. The session bus killed under it (GIO, inside the keyring's
# library, raises SIGTERM then) ends nothing: the program goes on, and quits
# with its settings. Skips (77) when the tools are missing.
set -u
program=$1
e2e=$(cd "$(dirname "$0")/../common" && pwd)/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon gnome-keyring-daemon python3

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e-signals.XXXXXX")
trap 'rm -rf "$work"' EXIT
e2e_calendars "$work" a c
# A shell without job control starts a program in the background with SIGINT
# ignored, which the program then leaves ignored: this one has it as a
# terminal gives it.
cat >"$work/orvanel" <<WRAPPER
#!/bin/sh
exec env --default-signal=INT "$program" "\$@"
WRAPPER
chmod +x "$work/orvanel"

cat >"$work/inside.sh" <<'INSIDE'
program=$1 work=$2
trap '[ -n "$session_keyring_pid" ] && kill -CONT "$session_keyring_pid" 2>/dev/null; e2e_end' EXIT

flags() { sed -n 2p "$HOME/.config/orvanel-prefs.ini"; }
# Clicks the box "Line No" of the main window $1.
toggle_line_numbers() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    click "$1" 70 $((HEIGHT - 75))
}
# Waits up to 60 seconds for the window titled $1, answering the messages
# that come first; prints its ID.
listed() {
    i=0
    while [ $i -lt 600 ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        message=$(xdotool search --onlyvisible --name '^Orvanel$' 2>/dev/null | head -n 1)
        [ -n "$message" ] && xdotool windowfocus --sync "$message" key Return 2>/dev/null
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
# Starts $program on the calendar file $1 as e2e_program does, answering the
# messages that come before its main window.
e2e_program_behind_message() {
    "$program" "$1" >"$work/program.log" 2>&1 &
    app_pid=$!
    main_window=$(listed "$(basename "$1" | sed 's/\./\\./g')") ||
        { cat "$work/program.log"; fail "$1 was not listed"; }
}
# Sends the signal $1 to the program, which must end with 0 within 30 s.
ends_by() {
    kill -"$1" "$app_pid"
    e2e_ended "$app_pid" 30 || fail "SIG$1 did not end the program"
    [ "$ended" -eq 0 ] || { cat "$work/program.log"; fail "SIG$1 ended the program with $ended"; }
    app_pid=""
}

# Each signal in turn: "Line No" clicked, then the signal (SIGINT behind the
# about window): the program quits, and the settings hold the box as it was.
for case in TERM:0 INT:1 HUP:0; do
    signal=${case%:*} shown=${case#*:}
    e2e_program "$work/a.ics" "$work/program.log"
    toggle_line_numbers "$main_window"
    if [ "$signal" = INT ]; then
        xdotool windowfocus --sync "$main_window" key alt+f Left Return
        window_titled About >/dev/null || fail "the about window did not open"
    fi
    ends_by "$signal"
    [ "$(flags)" = "$shown.1.1.1.1.1.1.1.1.1.1" ] || fail "SIG$signal: the settings hold the columns $(flags)"
    echo "SIG$signal quit the program with its settings"
done

# With an older settings file whose password a stopped keyring does not
# take, each save waits 5 s for it: the program on a.ics, "Line No" clicked,
# quit by $1 (a signal, or ctrl+q); its windows go, and it saves.
quit_held_by_keyring() {
    e2e_settings 127.0.0.1 3306 user secret db events
    kill -STOP "$session_keyring_pid"
    e2e_program_behind_message "$work/a.ics"
    first_pid=$app_pid
    toggle_line_numbers "$main_window"
    if [ "$1" = ctrl+q ]; then keys "$main_window" ctrl+q; else kill -"$1" "$first_pid"; fi
    gone 'a\.ics' || fail "$1 did not close the main window"
    kill -0 "$first_pid" 2>/dev/null || fail "the program ended without waiting on the keyring"
}
# The quitting program has ended with 0, its settings with "Line No"
# unticked; the later start lists c.ics, and Ctrl+Q quits it. $1 tells the case.
ended_and_listed() {
    e2e_ended "$first_pid" 30 || fail "the quitting program did not end ($1)"
    [ "$ended" -eq 0 ] || fail "the quitting program exited with $ended ($1)"
    [ "$(flags)" = 0.1.1.1.1.1.1.1.1.1.1 ] || fail "the quitting program saved the columns $(flags) ($1)"
    main=$(listed 'c\.ics') || { cat "$work/later.log"; fail "the later start does not list c.ics ($1)"; }
    kill -CONT "$session_keyring_pid" 2>/dev/null
    e2e_quit "$main"
    [ "$app_status" -eq 0 ] || fail "the later program exited with $app_status ($1)"
    echo "$1: the quitting program saved its settings; the later start lists c.ics"
}

# SIGTERM, and a second one during the save; a later start meanwhile waits
# for the name.
quit_held_by_keyring TERM
kill -TERM "$first_pid" 2>/dev/null
"$program" "$work/c.ics" >"$work/later.log" 2>&1 &
app_pid=$!
ended_and_listed "a second SIGTERM during the save"

# The session bus killed while the program runs: it goes on, and Ctrl+Q
# saves its settings.
rm "$HOME/.config/orvanel-prefs.ini"
e2e_program "$work/a.ics" "$work/program.log"
toggle_line_numbers "$main_window"
bus_pid=$session_bus_pid
kill "$bus_pid"
while kill -0 "$bus_pid" 2>/dev/null; do sleep 0.05; done
e2e_quit "$main_window"
[ "$app_status" -eq 0 ] || { cat "$work/program.log"; fail "the program without a bus exited with $app_status"; }
[ "$(flags)" = 0.1.1.1.1.1.1.1.1.1.1 ] || fail "the program without a bus saved the columns $(flags)"
echo "the program went on without the session bus and saved its settings at Ctrl+Q"

# In a new session: the program quits, a later start waits for the name,
# and the bus is killed; the later start runs alone then.
session_stop
mkdir -p "$work/session2"
session_start "$work/session2" keyring || fail "the second session did not start"
quit_held_by_keyring ctrl+q
"$program" "$work/c.ics" >"$work/later.log" 2>&1 &
app_pid=$!
# Once it waits for the name (on a slow machine the save may be over
# first).
i=0
while kill -0 "$first_pid" 2>/dev/null && [ $i -lt 400 ] &&
    ! dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.ListQueuedOwners string:example.orvanel.Orvanel 2>/dev/null |
        grep -c '"' | grep -q '^2$'; do
    i=$((i + 1))
    sleep 0.05
done
kill "$session_bus_pid"
ended_and_listed "the session bus killed during the save"
INSIDE

e2e_xvfb "$work" keyring "$work/inside.sh" "$work/orvanel" "$work"
