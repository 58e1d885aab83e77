#!/usr/bin/env bash
# Runs a command beside a private, throw-away PostgreSQL server: initdb into a
# temporary folder, a unix socket, and TLS on a free port of 127.0.0.1 with a
# certificate for "localhost" made for the run by a certificate authority of
# its own; stopped and removed at the end even when the command fails. The
# command sees
#   CONTROLESENHA_TEST_PG       postgresql://USER@/postgres?host=SOCKETDIR
#   CONTROLESENHA_TEST_PG_TLS   postgresql://USER@localhost:PORT/postgres (TLS only)
#   CONTROLESENHA_TEST_PG_CA    the authority's certificate (sslrootcert=)
#   CONTROLESENHA_PG_BIN        the server's bin folder (pgbench, psql)
#   CONTROLESENHA_TEST_PG_LOG   the server's log (a test may log its statements there)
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

# TLS: an authority and the server's certificate for "localhost", made here.
tls=$dir/tls
mkdir -p "$tls"
{
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=controlesenha test CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.crt"
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$tls/server.key" -out "$tls/server.csr"
  printf 'subjectAltName=DNS:localhost\n' >"$tls/san.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 2 -extfile "$tls/san.ext" -out "$tls/server.crt"
} >"$dir/tls.log" 2>&1 || { cat "$dir/tls.log" >&2; exit 1; }
chmod 600 "$tls/server.key"
chmod 644 "$tls/ca.crt" "$tls/server.crt"
[ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$tls"
# TCP connections must use TLS; the socket stays as it was.
printf 'hostnossl all all 0.0.0.0/0 reject\nhostnossl all all ::/0 reject\n%s\n' \
  "$(cat "$dir/data/pg_hba.conf")" >"$dir/hba.tmp"
cat "$dir/hba.tmp" >"$dir/data/pg_hba.conf"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

"${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-k $dir -c listen_addresses=127.0.0.1 -p $port -c max_connections=200 -c fsync=off \
      -c ssl=on -c ssl_cert_file=$tls/server.crt -c ssl_key_file=$tls/server.key" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }

export CONTROLESENHA_TEST_PG="postgresql://$user@/postgres?host=$dir&port=$port"
export CONTROLESENHA_TEST_PG_TLS="postgresql://$user@localhost:$port/postgres"
export CONTROLESENHA_TEST_PG_CA="$tls/ca.crt"
export CONTROLESENHA_PG_BIN="$bin"
export CONTROLESENHA_TEST_PG_LOG="$dir/server.log"
export PGHOST="$dir" PGPORT="$port" PGUSER="$user"
"$@"
