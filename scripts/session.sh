# Sourced by test.sh and the end-to-end tests: a private D-Bus session and,
# on request, an unlocked gnome-keyring on it (the Secret Service).
#
#   session_start DIR [keyring]  starts a session bus with its socket in DIR and
#                                exports DBUS_SESSION_BUS_ADDRESS; with
#                                "keyring" also the keyring, its files under
#                                DIR/home, and waits until it answers. Returns
#                                1, with the keyring's log, when it does not.
#   session_stop                 stops both by their PIDs (safe to call twice).

session_bus_pid=""
session_keyring_pid=""

session_start() {
    session_bus_pid=$(dbus-daemon --session --fork --print-pid=1 --address="unix:path=$1/bus" |
        head -n 1)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/bus"
    [ "${2:-}" = keyring ] || return 0
    mkdir -p "$1/home" "$1/runtime"
    chmod 700 "$1/runtime"
    printf '%s' "orvanel-test" | HOME="$1/home" XDG_DATA_HOME="$1/home/.local/share" \
        XDG_RUNTIME_DIR="$1/runtime" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$1/keyring.log" 2>&1 &
    session_keyring_pid=$!
    # The keyring is ready when it owns its bus name.
    i=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true"; do
        i=$((i + 1))
        if [ "$i" -gt 100 ]; then
            echo "The Secret Service did not start:" >&2
            cat "$1/keyring.log" >&2
            return 1
        fi
        sleep 0.05
    done
}

session_stop() {
    [ -n "$session_keyring_pid" ] && kill "$session_keyring_pid" 2>/dev/null
    [ -n "$session_bus_pid" ] && kill "$session_bus_pid" 2>/dev/null
    session_keyring_pid=""
    session_bus_pid=""
    return 0
}
