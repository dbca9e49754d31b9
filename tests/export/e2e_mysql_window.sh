#!/bin/sh
# End to end: the real program under Xvfb exports a calendar to the test
# MariaDB through the MySQL export window. The connection, the mapping and
# the extra fields come from a settings file: prices from a DOUBLE column,
# the rooms of the price chosen (by a select with a condition in a comment
# that MariaDB skips), and codes from an INT(5) ZEROFILL column by a select
# in capitals. The second price is chosen in the window, and the rows are
# read back with their extra values as the server wrote them. Skips (77)
# without the tools or the server of scripts/test.sh.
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
CREATE TABLE prices (price DOUBLE, name VARCHAR(60));
INSERT INTO prices VALUES (0.1, 'A tiny'), (9.99, 'B cheap & cheerful'), (12.5, 'C mid');
CREATE TABLE rooms (price DOUBLE, name VARCHAR(60));
INSERT INTO rooms VALUES (0.1, 'Attic'), (9.99, 'Hall 9'), (12.5, 'Lab');
CREATE TABLE codes (code INT(5) ZEROFILL, name VARCHAR(60));
INSERT INTO codes VALUES (42, 'five digits');
EOF

printf 'BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20240110T090000\nSUMMARY:Planning\nEND:VEVENT\nBEGIN:VEVENT\nDTSTART:20240111T140000\nSUMMARY:Review\nEND:VEVENT\nEND:VCALENDAR\n' \
    >"$work/work.ics"

# The password's line holds it, as an older file does; the program moves it
# into the keyring.
e2e_settings "$ORVANEL_TEST_MYSQL_HOST" "$ORVANEL_TEST_MYSQL_PORT" "$ORVANEL_TEST_MYSQL_USER" \
    "$ORVANEL_TEST_MYSQL_PASSWORD" "$database" events "5=1:title (text)" 14=0 \
    "15=2:building (varchar(60)):Price:select price as id, name as text from prices order by name" \
    "16=3:room (varchar(60)):Room:select name as id, '' as text from rooms where price = %F1% /*!80000 and name = %F1% */" \
    "17=4:desk (varchar(60)):Code:SELECT code AS id, name AS text FROM codes"

cat >"$work/inside.sh" <<'INSIDE'
program=$1 work=$2

e2e_program "$work/work.ics" "$work/program.log"
main=$main_window

# "Export to MySQL" keeps its distance to the window's bottom edge.
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" 780 $((HEIGHT - 44))
export_window=$(window_titled Untitled) || fail "the MySQL export window did not open"
echo "the MySQL export window opened"

# The program's visible windows, counted.
visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
# Waits up to 20 s until that count is $1 (-gt, -eq) $2.
windows_become() {
    i=0
    until [ "$(visible_windows)" "$1" "$2" ]; do
        i=$((i + 1))
        [ $i -gt 200 ] && return 1
        sleep 0.1
    done
}

# The second price in the first list, then the export. The list opens in a
# window of its own, which holds the pointer while it is open: each step
# waits for it to open or to close, never for a time.
shown=$(visible_windows)
click "$export_window" 429 90
windows_become -gt "$shown" || fail "the first list did not open"
xdotool key Down Return
windows_become -eq "$shown" || fail "the first list did not close"
click "$export_window" 520 412
message=$(window_titled Orvanel) || fail "no message after the export"
gone Untitled || fail "the export window stayed open"
click "$message" 385 118
gone Orvanel || fail "the message did not close"

e2e_quit "$main"
INSIDE

e2e_xvfb "$work" keyring "$work/inside.sh" "$program" "$work" || exit 1

rows=$(e2e_sql "$database" -e "SELECT title, building, room, desk FROM events ORDER BY n")
expected=$(printf 'Planning\t9.99\tHall 9\t00042\nReview\t9.99\tHall 9\t00042')
if [ "$rows" != "$expected" ]; then
    echo "FAIL: the table holds"
    echo "$rows"
    echo "instead of"
    echo "$expected"
    exit 1
fi
echo "both rows reached the table with the values chosen in the window"
