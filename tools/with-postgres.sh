#!/usr/bin/env bash
# Runs a command beside a private, throw-away PostgreSQL server: initdb into a
# temporary folder, a unix socket only, stopped and removed at the end even
# when the command fails. The command sees
#   CONTROLESENHA_TEST_PG   postgresql://USER@/postgres?host=SOCKETDIR
#   CONTROLESENHA_PG_BIN    the server's bin folder (pgbench, psql)
# initdb refuses root, so as root the server runs as the 'postgres' user.
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with-postgres: no PostgreSQL server found (run tools/setup-deps.sh)" >&2
  exit 1
fi

dir=$(mktemp -d /tmp/controlesenha-pg.XXXXXX)
chmod 755 "$dir"
as_server=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u postgres --)
  user=postgres
  chown postgres:postgres "$dir"
fi

stop() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT INT TERM

"${as_server[@]}" "$bin/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --locale=C.UTF-8 \
  >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
"${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-k $dir -c listen_addresses='' -c max_connections=200 -c fsync=off" start >/dev/null \
  || { cat "$dir/server.log" >&2; exit 1; }

export CONTROLESENHA_TEST_PG="postgresql://$user@/postgres?host=$dir"
export CONTROLESENHA_PG_BIN="$bin"
export PGHOST="$dir" PGUSER="$user"
"$@"
