# Sourced by test.sh and with-mariadb.sh: a throwaway MariaDB on 127.0.0.1.
#
#   mariadb_start DIR [OPTION...]
#                       creates a private data folder under DIR, starts the
#                       server on a free port (with the further mariadbd
#                       options given), creates the test database and user,
#                       and exports ORVANEL_TEST_MYSQL_HOST, _PORT, _USER,
#                       _PASSWORD and _DATABASE; $mariadb_pid is the server's
#                       PID. Exits the script when the server does not come up.
#   mariadb_stop        stops that server by its PID (safe to call twice).
#
# The user may create and drop tables in the test database and may create and
# drop further databases whose names begin with it, so that tests running at
# the same time each keep to a database of their own.

mariadb_pid=""

mariadb_fail() {
    echo "The test MariaDB did not start: $1" >&2
    [ -f "$mariadb_dir/error.log" ] && tail -n 30 "$mariadb_dir/error.log" >&2
    exit 1
}

mariadb_start() {
    mariadb_dir="$1/mariadb"
    shift
    mkdir -p "$mariadb_dir/data" "$mariadb_dir/tmp"
    as_user=""
    [ "$(id -u)" -eq 0 ] && as_user="--user=root"
    # Its temporary tables go into the private folder too: names in the
    # system's /tmp may meet those of another installation running at the
    # same time.
    # shellcheck disable=SC2086
    mariadb-install-db --no-defaults --datadir="$mariadb_dir/data" $as_user \
        --tmpdir="$mariadb_dir/tmp" \
        --auth-root-authentication-method=normal --skip-test-db \
        >"$mariadb_dir/install.log" 2>&1 || {
        cat "$mariadb_dir/install.log" >&2
        mariadb_fail "mariadb-install-db failed"
    }
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    socket="$mariadb_dir/mysqld.sock"
    # shellcheck disable=SC2086
    mariadbd --no-defaults --datadir="$mariadb_dir/data" --tmpdir="$mariadb_dir/tmp" \
        --socket="$socket" --port="$port" --bind-address=127.0.0.1 \
        --pid-file="$mariadb_dir/mysqld.pid" --log-error="$mariadb_dir/error.log" $as_user \
        --skip-name-resolve --character-set-server=utf8mb4 \
        --collation-server=utf8mb4_unicode_ci "$@" >/dev/null 2>&1 &
    mariadb_pid=$!
    i=0
    until mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1; do
        kill -0 "$mariadb_pid" 2>/dev/null || mariadb_fail "mariadbd exited"
        i=$((i + 1))
        [ "$i" -gt 300 ] && mariadb_fail "no answer after 30 s"
        sleep 0.1
    done

    ORVANEL_TEST_MYSQL_HOST=127.0.0.1
    ORVANEL_TEST_MYSQL_PORT=$port
    ORVANEL_TEST_MYSQL_USER=orvanel
    ORVANEL_TEST_MYSQL_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
    ORVANEL_TEST_MYSQL_DATABASE=orvanel_test
    export ORVANEL_TEST_MYSQL_HOST ORVANEL_TEST_MYSQL_PORT ORVANEL_TEST_MYSQL_USER \
        ORVANEL_TEST_MYSQL_PASSWORD ORVANEL_TEST_MYSQL_DATABASE
    mariadb --no-defaults --socket="$socket" -uroot <<EOF || mariadb_fail "creating the test user failed"
CREATE DATABASE $ORVANEL_TEST_MYSQL_DATABASE;
CREATE USER '$ORVANEL_TEST_MYSQL_USER'@'127.0.0.1' IDENTIFIED BY '$ORVANEL_TEST_MYSQL_PASSWORD';
GRANT ALL PRIVILEGES ON \`orvanel\\_test%\`.* TO '$ORVANEL_TEST_MYSQL_USER'@'127.0.0.1';
EOF
}

mariadb_stop() {
    if [ -n "$mariadb_pid" ]; then
        kill "$mariadb_pid" 2>/dev/null || true
        # Waits for it, so that its data folder can be removed.
        wait "$mariadb_pid" 2>/dev/null || true
        mariadb_pid=""
    fi
}
