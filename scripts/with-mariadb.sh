#!/bin/sh
# Runs one command with a throwaway MariaDB (see mariadb.sh) and its
# ORVANEL_TEST_MYSQL_* variables, then stops the server and removes its data.
#   scripts/with-mariadb.sh build/bin/bench_mysql
#   scripts/with-mariadb.sh ctest --test-dir build -R mysql
set -eu
. "$(dirname "$0")/mariadb.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-mariadb.XXXXXX")
finish() {
    mariadb_stop
    rm -rf "$work"
}
trap finish EXIT INT TERM
mariadb_start "$work"
"$@"
