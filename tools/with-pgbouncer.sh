#!/usr/bin/env bash
# Runs a command beside a private PgBouncer in transaction mode, in front of
# the private PostgreSQL server of tools/with-postgres.sh (whose variables it
# needs: PGHOST, PGUSER, CONTROLESENHA_PG_BIN). A free port of 127.0.0.1, a
# temporary folder, stopped and removed at the end. The command sees
#   CONTROLESENHA_TEST_BOUNCER   the pooler's host and port ("127.0.0.1 PORT")
#   PGBOUNCER_POOL_SIZE          server sessions per database and user
# As root the pooler runs as the 'postgres' user: it refuses root.
#   tools/with-pgbouncer.sh [--pool-size N] COMMAND...
set -euo pipefail
pool=4
if [ "${1:-}" = "--pool-size" ]; then
  pool=$2
  shift 2
fi
bouncer=$(command -v pgbouncer || echo /usr/sbin/pgbouncer)
if [ ! -x "$bouncer" ]; then
  echo "with-pgbouncer: pgbouncer is not installed (run tools/setup-deps.sh)" >&2
  exit 1
fi
: "${PGHOST:?with-pgbouncer runs inside tools/with-postgres.sh}"

dir=$(mktemp -d /tmp/controlesenha-bouncer.XXXXXX)
chmod 755 "$dir"
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u postgres --)
  chown postgres:postgres "$dir"
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Every database of the server, through the server's socket; the user is
# trusted as the server trusts it, and must still be named in the auth file.
printf '"%s" ""\n' "$PGUSER" >"$dir/users.txt"
cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=$PGHOST port=${PGPORT:-5432}
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = trust
auth_file = $dir/users.txt
pool_mode = transaction
default_pool_size = $pool
max_client_conn = 400
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"/*

stop() {
  if [ -f "$dir/pgbouncer.pid" ]; then
    kill "$(cat "$dir/pgbouncer.pid")" 2>/dev/null || true
    for _ in $(seq 1 50); do [ -f "$dir/pgbouncer.pid" ] || break; sleep 0.1; done
  fi
  rm -rf "$dir"
}
trap stop EXIT INT TERM

"${as_server[@]}" "$bouncer" -d "$dir/pgbouncer.ini" || { cat "$dir/pgbouncer.log" >&2; exit 1; }
for _ in $(seq 1 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.05
done

export CONTROLESENHA_TEST_BOUNCER="127.0.0.1 $port"
export PGBOUNCER_POOL_SIZE=$pool
"$@"
