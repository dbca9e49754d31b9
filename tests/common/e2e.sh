# Sourced by the end-to-end tests, which drive the real program under Xvfb
# with xdotool, inside a session bus of their own and, where they need one, an
# unlocked keyring; some also use the test MariaDB of scripts/test.sh.
# Source it as: e2e=PATH/e2e.sh; . "$e2e"
. "${e2e%/*}/../../scripts/session.sh"

# Exits with 77 (skip) unless every tool named is installed.
e2e_need_tools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# Exits with 77 (skip) without the test server of scripts/test.sh.
e2e_need_mysql() {
    if [ -z "${ORVANEL_TEST_MYSQL_PORT:-}" ]; then
        echo "SKIP: ORVANEL_TEST_MYSQL_PORT and its fellows are not set: run it through scripts/test.sh"
        exit 77
    fi
}

# The mariadb client as the test user, tab-separated without headings; the
# arguments (a database, -e "SQL") follow, or the statements come on stdin.
e2e_sql() {
    mariadb --no-defaults -h "$ORVANEL_TEST_MYSQL_HOST" -P "$ORVANEL_TEST_MYSQL_PORT" \
        -u "$ORVANEL_TEST_MYSQL_USER" -p"$ORVANEL_TEST_MYSQL_PASSWORD" -N -B "$@"
}

# Writes FOLDER/NAME.ics for each NAME after FOLDER: a calendar of one event
# on 10 January 2024 whose summary is NAME.
e2e_calendars() {
    folder=$1
    shift
    for name in "$@"; do
        printf 'BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240110T090000\nSUMMARY:%s\nEND:VEVENT\nEND:VCALENDAR\n' \
            "$name" >"$folder/$name.ics"
    done
}

# Writes the settings file in $HOME: the six MySQL connection settings as the
# first six arguments (server, port, user, password, database, table), the
# password in its line as an older file has it, and the mapping entries that
# follow as INDEX=ENTRY; every other entry as a new file has it, and the
# default period 4 (every event).
e2e_settings() {
    mkdir -p "$HOME/.config"
    python3 - "$HOME/.config/orvanel-prefs.ini" "$@" <<'EOF'
import base64, sys
path, mysql, entries = sys.argv[1], sys.argv[2:8], sys.argv[8:]
def value(text):
    # Every value line is the hexadecimal text of its Base64.
    return base64.b64encode(text.encode()).hex().upper()
mapping = ["0:"] * 21
mapping[11] = "H::"
for entry in entries:
    index, text = entry.split("=", 1)
    mapping[int(index)] = text
lines = ["0", ".".join(["1"] * 11), ",", "0.4", "", "[mysql]"] + [value(v) for v in mysql]
lines += ["[mysql-table]"] + [value(v) for v in mapping]
with open(path, "w") as f:
    f.write("\n".join(lines) + "\n\n")
EOF
}

# Runs the script $3 under Xvfb with these functions, in a session of its own
# under the folder $1 ("keyring" as $2 adds an unlocked keyring, "bus" does
# not; see scripts/session.sh), its arguments those after $3. On its exit the
# program whose PID it keeps in $app_pid is ended and the session stopped.
# The X server picks a free display itself, so that end-to-end tests running
# at the same time never take the same one.
e2e_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    xvfb_wait "$1" "Xvfb did not start" test -s "$1/display"
    # Under load the server may take a moment to answer once it has named
    # its display: the program must not be the first to try.
    display=":$(cat "$1/display")"
    xvfb_wait "$1" "Xvfb did not answer on $display" env DISPLAY="$display" xdotool getdisplaygeometry
    status=0
    DISPLAY=$display sh -uc '
        e2e=$1 folder=$2 session=$3 script=$4
        shift 4
        . "$e2e"
        app_pid="" wm_pid=""
        trap e2e_end EXIT
        session_start "$folder" "$session" || exit 1
        . "$script"' sh "$e2e" "$@" || status=$?
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    return $status
}
# Waits up to 10 s for the command after $1 and $2 to succeed while Xvfb runs;
# otherwise shows the server's log from the folder $1 and fails with $2.
xvfb_wait() {
    log=$1/xvfb.log what=$2
    shift 2
    i=0
    until "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        if [ $i -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            cat "$log"
            kill "$xvfb_pid" 2>/dev/null
            fail "$what"
        fi
        sleep 0.05
    done
}
e2e_end() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    session_stop
}
# Starts openbox, for what needs a window manager (minimising, the active
# window), its output into the file $1; e2e_end stops it. Fails, with that
# output, when it does not take the display.
e2e_window_manager() {
    openbox --sm-disable >"$1" 2>&1 &
    wm_pid=$!
    i=0
    until xdotool get_num_desktops >/dev/null 2>&1; do
        i=$((i + 1))
        if [ $i -gt 200 ] || ! kill -0 "$wm_pid" 2>/dev/null; then
            cat "$1"
            fail "openbox did not start"
        fi
        sleep 0.05
    done
}
fail() {
    echo "FAIL: $*"
    exit 1
}

# Starts $program on the calendar file $1, its output into the file $2, and
# waits for its main window, titled with the file's name: its ID goes into
# $main_window. Fails with the output when no such window appears.
e2e_program() {
    "$program" "$1" >"$2" 2>&1 &
    app_pid=$!
    name=$(basename "$1")
    main_window=$(window_titled "$(printf '%s' "$name" | sed 's/\./\\./g')") ||
        { cat "$2"; fail "no window titled $name"; }
}

# The visible window whose title is exactly $1, waited for up to 20 seconds.
window_titled() {
    i=0
    while [ $i -lt 200 ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
# Waits up to $2 seconds for the process $1, a child of this shell, to end;
# its exit status goes into $ended. Returns 1 when it still runs.
e2e_ended() {
    i=0
    while kill -0 "$1" 2>/dev/null; do
        [ $i -ge $(($2 * 10)) ] && return 1
        sleep 0.1
        i=$((i + 1))
    done
    wait "$1"
    ended=$?
}
# Quits the program with Ctrl+Q in its window $1 and waits up to 10 seconds for
# it to end; its exit status goes into $app_status. Fails when it still runs.
e2e_quit() {
    keys "$1" ctrl+q
    e2e_ended "$app_pid" 10 || fail "Ctrl+Q did not quit the program"
    app_status=$ended
    app_pid=""
}
# Waits until the window titled $1 has gone.
gone() {
    i=0
    while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt 200 ] && return 1
        sleep 0.1
    done
}
# Keys or text into the window $1.
keys() { xdotool windowfocus --sync "$1" && shift && xdotool key --delay 30 "$@"; }
typed() { xdotool windowfocus --sync "$1" && xdotool type --delay 20 "$2"; }
# A click at $2, $3 inside the window $1.
click() { xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click 1; }
