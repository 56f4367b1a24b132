#!/usr/bin/env bash
# Private PostgreSQL server for the tests: start STATEFILE | restart STATEFILE | stop STATEFILE
# start:   stops a stale server named by STATEFILE, makes a new cluster in a temporary folder, listens on its own
#          socket folder and on 127.0.0.1 at a free port, writes KEY=VALUE lines to STATEFILE.
# restart: stops the server (its clients lose their connections) and starts it again on the same port.
# stop:    stops the server and removes its folder and STATEFILE.
set -uo pipefail
cmd=${1:-}; state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|restart|stop STATEFILE" >&2; exit 2; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_server() {
    [ -f "$state" ] || return 0
    local dir bin
    dir=$(sed -n 's/^PGTEST_DIR=//p' "$state")
    bin=$(sed -n 's/^PGTEST_BIN=//p' "$state")
    if [ -n "$dir" ] && [ -d "$dir" ]; then
        [ -n "$bin" ] && as_owner "$bin/pg_ctl" -D "$dir/cluster" -m immediate -w stop >/dev/null 2>&1
        rm -rf "$dir"
    fi
    rm -f "$state"
}

case "$cmd" in
stop)
    stop_server
    exit 0 ;;
restart)
    dir=$(sed -n 's/^PGTEST_DIR=//p' "$state" 2>/dev/null)
    bin=$(sed -n 's/^PGTEST_BIN=//p' "$state" 2>/dev/null)
    [ -n "$dir" ] && [ -n "$bin" ] || { echo "no server in $state" >&2; exit 1; }
    # pg_ctl keeps the options the server was started with (port, socket folder, settings).
    as_owner "$bin/pg_ctl" -D "$dir/cluster" -l "$dir/server.log" -m fast -w -t 30 restart >/dev/null 2>&1 ||
        { cat "$dir/server.log" >&2 2>/dev/null; exit 1; }
    exit 0 ;;
start)
    stop_server
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
        echo "PGTEST_ABSENT=1" > "$state"
        echo "PostgreSQL server binaries not found: tests that need a server will be skipped"
        exit 0
    fi
    dir=$(mktemp -d /tmp/vorda-pgtest.XXXXXX) || exit 1
    password="t$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
    user=vorda_test
    printf '%s\n' "$password" > "$dir/pw"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown -R postgres "$dir"
    if ! as_owner "$bin/initdb" -D "$dir/cluster" -U "$user" --pwfile="$dir/pw" -E UTF8 --no-locale \
            --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1
    fi
    rm -f "$dir/pw"
    for attempt in $(seq 1 40); do
        port=$((20000 + RANDOM % 30000))
        (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && continue
        if as_owner "$bin/pg_ctl" -D "$dir/cluster" -l "$dir/server.log" -w -t 30 \
                -o "-k $dir -h 127.0.0.1 -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
                start >/dev/null 2>&1; then
            {
                echo "PGTEST_DIR=$dir"
                echo "PGTEST_BIN=$bin"
                echo "PGTEST_SOCKET=$dir"
                echo "PGTEST_HOST=127.0.0.1"
                echo "PGTEST_PORT=$port"
                echo "PGTEST_USER=$user"
                echo "PGTEST_PASSWORD=$password"
            } > "$state"
            echo "PostgreSQL test server on 127.0.0.1:$port ($dir)"
            exit 0
        fi
    done
    cat "$dir/server.log" >&2 2>/dev/null
    rm -rf "$dir"; exit 1 ;;
*)
    echo "usage: $0 start|restart|stop STATEFILE" >&2; exit 2 ;;
esac
