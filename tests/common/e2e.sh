# Sourced by the end-to-end tests, which drive the real program under Xvfb
# with xdotool, inside a session bus of their own and, where they need one, an
# unlocked keyring; some also use the test MariaDB of scripts/test.sh.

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

# A session bus under the folder $1, its address exported, and with "keyring"
# as $2 an unlocked keyring on it; e2e_session_stop ends both by PID.
e2e_session_start() {
    e2e_bus_pid=$(dbus-daemon --session --fork --print-pid=1 --address="unix:path=$1/bus" |
        head -n 1)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/bus"
    e2e_keyring_pid=""
    [ "${2:-}" = keyring ] || return 0
    mkdir -p "$1/runtime" && chmod 700 "$1/runtime"
    printf '%s' "e2e" | XDG_RUNTIME_DIR="$1/runtime" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$1/keyring.log" 2>&1 &
    e2e_keyring_pid=$!
    i=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true"; do
        i=$((i + 1))
        [ $i -gt 100 ] && { echo "FAIL: the keyring did not start"; return 1; }
        sleep 0.05
    done
}
e2e_session_stop() {
    [ -n "${e2e_keyring_pid:-}" ] && kill "$e2e_keyring_pid" 2>/dev/null
    [ -n "${e2e_bus_pid:-}" ] && kill "$e2e_bus_pid" 2>/dev/null
    return 0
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
