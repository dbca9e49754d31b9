#!/bin/sh
# End to end: the real program under Xvfb exports a calendar to the test
# MariaDB through the MySQL export window. The connection, the mapping and
# the extra fields come from a settings file; the second building is chosen
# in the window, and the rows are read back with their extra values. Skips
# (77) without the tools or the server of scripts/test.sh.
set -u
program=$1
e2e=$(cd "$(dirname "$0")/../common" && pwd)/e2e.sh
. "$e2e"
e2e_need_tools Xvfb xdotool dbus-daemon gnome-keyring-daemon mariadb python3
e2e_need_mysql

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-e2e-mysql.XXXXXX")
database="${ORVANEL_TEST_MYSQL_DATABASE}_e2e_$$"
trap 'e2e_sql -e "DROP DATABASE IF EXISTS \`$database\`" >/dev/null 2>&1; rm -rf "$work"' EXIT
e2e_sql <<EOF || { echo "FAIL: the test tables could not be made"; exit 1; }
CREATE DATABASE \`$database\`;
USE \`$database\`;
CREATE TABLE events (n INT AUTO_INCREMENT PRIMARY KEY, title TEXT, building VARCHAR(60),
                     room VARCHAR(60), desk VARCHAR(60));
CREATE TABLE buildings (id VARCHAR(60), name VARCHAR(60));
INSERT INTO buildings VALUES ('B1', 'North'), ('B2', 'South & East');
CREATE TABLE rooms (id INT, building VARCHAR(60), name VARCHAR(60));
INSERT INTO rooms VALUES (11, 'B1', 'Hall'), (21, 'B2', 'Lab'), (22, 'B2', 'Office');
EOF

printf 'BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240110T090000\nSUMMARY:Planning\nEND:VEVENT\nBEGIN:VEVENT\nDTSTART:20240111T140000\nSUMMARY:Review\nEND:VEVENT\nEND:VCALENDAR\n' \
    >"$work/work.ics"

# The password's line holds it, as an older file does; the program moves it
# into the keyring.
e2e_settings "$ORVANEL_TEST_MYSQL_HOST" "$ORVANEL_TEST_MYSQL_PORT" "$ORVANEL_TEST_MYSQL_USER" \
    "$ORVANEL_TEST_MYSQL_PASSWORD" "$database" events "5=1:title (text)" 14=0 \
    "15=2:building (varchar(60)):Building:select id, name as text from buildings order by id" \
    "16=3:room (varchar(60)):Room:select id, name as text from rooms where building = '%F1%' order by id" \
    "17=4:desk (varchar(60)):Desk:D7 - window seat"

cat >"$work/inside.sh" <<'INSIDE'
program=$1 work=$2

e2e_program "$work/work.ics" "$work/program.log"
main=$main_window

# "Export to MySQL" keeps its distance to the window's bottom edge.
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" 780 $((HEIGHT - 44))
export_window=$(window_titled Untitled) || fail "the MySQL export window did not open"
echo "the MySQL export window opened"

# The second building in the first list, then the export.
click "$export_window" 429 90
sleep 0.5
xdotool key Down Return
sleep 1
click "$export_window" 520 412
message=$(window_titled Orvanel) || fail "no message after the export"
gone Untitled || fail "the export window stayed open"
click "$message" 385 118
gone Orvanel || fail "the message did not close"

e2e_quit "$main"
INSIDE

e2e_xvfb "$work" keyring "$work/inside.sh" "$program" "$work" || exit 1

rows=$(e2e_sql "$database" -e "SELECT title, building, room, desk FROM events ORDER BY n")
expected=$(printf 'Planning\tB2\t21\tD7\nReview\tB2\t21\tD7')
if [ "$rows" != "$expected" ]; then
    echo "FAIL: the table holds"
    echo "$rows"
    echo "instead of"
    echo "$expected"
    exit 1
fi
echo "both rows reached the table with the values chosen in the window"
