#!/bin/sh
# End to end: the real program under Xvfb, with a private session bus, an
# unlocked keyring and the test MariaDB. "Preferences..." opens the window; the
# connection is typed, "Test connection" reads the table's columns, "Summary"
# is mapped to the first of them, and "OK" saves; "Export to MySQL" then puts
# the listed events into the table. Skips (77) without the tools or the server.
set -u
program=$1
e2e=$(cd "$(dirname "$0")/../common" && pwd)/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon gnome-keyring-daemon mariadb
e2e_need_mysql

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e-prefs.XXXXXX")
database="${ORVANEL_TEST_MYSQL_DATABASE}_e2e_$$"
trap 'e2e_sql -e "DROP DATABASE IF EXISTS \`$database\`" >/dev/null 2>&1; rm -rf "$work"' EXIT
e2e_sql -e "CREATE DATABASE \`$database\`;
     CREATE TABLE \`$database\`.\`e2e events\` (id INT AUTO_INCREMENT PRIMARY KEY,
         summary VARCHAR(200), notes TEXT)" || { echo "FAIL: the test table"; exit 1; }

today=$(date +%Y%m%d)
{
    printf 'BEGIN:VCALENDAR\n'
    for summary in "Planning: it's \"done\"" "Review \`code\`"; do
        printf 'BEGIN:VEVENT\nDTSTART:%sT090000\nDTEND:%sT100000\nSUMMARY:%s\nEND:VEVENT\n' \
            "$today" "$today" "$summary"
    done
    printf 'END:VCALENDAR\n'
} >"$work/work.ics"

cat >"$work/inside.sh" <<'INSIDE'
program=$1 work=$2 database=$3

e2e_program "$work/work.ics" "$work/program.log"
main=$main_window

keys "$main" ctrl+comma
prefs=$(window_titled Preferences) || fail "Preferences... opened no window"
echo "Preferences... opened the window"
# The focus starts on "OK"; the tab bar follows it.
keys "$prefs" Tab Right Tab
typed "$prefs" "$ORVANEL_TEST_MYSQL_HOST"
keys "$prefs" Tab
typed "$prefs" "$ORVANEL_TEST_MYSQL_PORT"
keys "$prefs" Tab
typed "$prefs" "$ORVANEL_TEST_MYSQL_USER"
keys "$prefs" Tab
typed "$prefs" "$ORVANEL_TEST_MYSQL_PASSWORD"
keys "$prefs" Tab
typed "$prefs" "$database"
keys "$prefs" Tab
typed "$prefs" "e2e events"
# "Test connection", then on to the mapping tab's "Summary" chooser.
keys "$prefs" Tab space
keys "$prefs" Tab Tab Tab Right Tab Tab Tab Tab Down Return
gone Preferences || fail "OK did not close the preferences"
echo "the connection was tested, Summary mapped and OK pressed"

# "Export to MySQL", at its place in the main window under the menu bar.
height=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
xdotool mousemove --window "$main" 780 $((height - 561 + 517)) click 1
message=$(window_titled Orvanel) || fail "Export to MySQL showed no message"
keys "$message" Return
gone Orvanel || fail "the message did not close"

e2e_quit "$main"
echo "the program quit"
INSIDE

e2e_xvfb "$work" keyring "$work/inside.sh" "$program" "$work" \
    "$database" || exit 1

rows=$(e2e_sql -e "SELECT summary, COALESCE(notes, 'NULL') FROM \`$database\`.\`e2e events\` ORDER BY id")
quote="'"
expected=$(printf 'Planning: it%ss "done"\tNULL\nReview `code`\tNULL' "$quote")
if [ "$rows" != "$expected" ]; then
    echo "FAIL: the table holds:"
    echo "$rows"
    exit 1
fi
echo "Export to MySQL put both events into the table"
settings="$HOME/.config/orvanel-prefs.ini"
line=$(sed -n '/^\[mysql\]$/{n;n;n;n;p}' "$settings")
[ -z "$line" ] || { echo "FAIL: the settings file holds a password line"; exit 1; }
echo "the settings file holds no password"
