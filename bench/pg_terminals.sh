#!/usr/bin/env bash
# Password changes per second of 1, 4 and 16 terminal processes against one
# PostgreSQL server, each terminal its own operator, beside pgbench's default
# script (TPC-B like, initialised with pgbench -i) with the same client counts
# on the same server. Goal: at least half of pgbench's transactions per second.
#
#   bench/pg_terminals.sh [BUILD_DIR] [SECONDS]     (default build/release, 10 s)
#
# Runs beside a private server (tools/with-postgres.sh) unless one is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-10}
if [ -z "${CONTROLESENHA_PG_BIN:-}" ]; then
  exec "$root/tools/with-postgres.sh" "$0" "$build" "$seconds"
fi
pg=$CONTROLESENHA_PG_BIN
worker=$build/tools/changeworker/change_worker
tool=$build/tools/controlesenha/controlesenha
for f in "$worker" "$tool"; do
  [ -x "$f" ] || { echo "pg_terminals: $f is missing; build the preset first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/controlesenha-pgbench.XXXXXX)
trap 'rm -rf "$work"' EXIT
run_id=$$
store_db=csbench_$run_id
bench_db=pgbench_$run_id
"$pg/createdb" "$store_db"
"$pg/createdb" "$bench_db"
trap '"$pg/dropdb" --if-exists "$store_db"; "$pg/dropdb" --if-exists "$bench_db"; rm -rf "$work"' EXIT

export CONTROLESENHA_STORE="postgresql://$PGUSER@/$store_db?host=$PGHOST"
export CONTROLESENHA_CONFIG_DIR=$work/config
"$tool" init >/dev/null
"$pg/psql" -q -v ON_ERROR_STOP=1 -d "$store_db" <<'SQL'
INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, IDUTCTRSENOP) VALUES (1, 'Caixa', 'S');
INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, IDSTATUSENHA, IDATUOPERADOR)
  SELECT 'T' || lpad(n::text, 2, '0'), 'Terminal ' || n, 'inicial', 'A', 'A', 'A'
  FROM generate_series(1, 16) AS n;
INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP)
  SELECT CDOPERADOR, 1, 'S' FROM OPERADOR;
SQL
"$pg/pgbench" -i -q "$bench_db" >/dev/null 2>&1

printf '%-9s %16s %16s %8s\n' clients 'changes/s' 'pgbench tps' ratio
for clients in 1 4 16; do
  pids=()
  for i in $(seq 1 "$clients"); do
    code=$(printf 'T%02d' "$i")
    "$worker" "$code" "w$i" --seconds "$seconds" >"$work/out.$i" 2>"$work/err.$i" &
    pids+=($!)
  done
  status=0
  for p in "${pids[@]}"; do wait "$p" || status=1; done
  if [ $status -ne 0 ]; then
    echo "pg_terminals: a terminal failed:" >&2
    cat "$work"/err.* "$work"/out.* >&2
    exit 1
  fi
  changes=$(cat "$work"/out.* | awk '/^changes/ { n += $2 } END { print n + 0 }')
  rm -f "$work"/out.* "$work"/err.*
  tps=$("$pg/pgbench" -c "$clients" -j "$clients" -T "$seconds" "$bench_db" 2>/dev/null |
    awk '/^tps = / { print $3; exit }')
  awk -v c="$clients" -v n="$changes" -v s="$seconds" -v t="$tps" 'BEGIN {
    cps = n / s; r = cps / t;
    printf "%-9d %16.1f %16.1f %8.2f  %s\n", c, cps, t, r, (r >= 0.5 ? "met" : "MISSED") }'
done
