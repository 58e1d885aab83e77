#!/usr/bin/env bash
# Password changes per second of 1, 4 and 16 terminal processes against one
# PostgreSQL server, each terminal its own operator, beside pgbench's default
# script (TPC-B like, initialised with pgbench -i) with the same client counts
# on the same server. Goal: at least half of pgbench's transactions per second.
#
#   bench/pg_terminals.sh [BUILD_DIR] [SECONDS] [ROUNDS]
#                                   (default build/release, 5 s, 3 rounds)
#
# The two sides run in turn, ROUNDS times each, and the medians are compared,
# so a burst of load from elsewhere on the machine does not decide the figure.
# Runs beside a private server (tools/with-postgres.sh) unless one is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-5}
rounds=${3:-3}
if [ -z "${CONTROLESENHA_PG_BIN:-}" ]; then
  exec "$root/tools/with-postgres.sh" "$0" "$build" "$seconds" "$rounds"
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

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Changes per second of CLIENTS terminals, each its own operator, for SECONDS.
terminals() {
  local clients=$1 pids=() status=0 i code
  for i in $(seq 1 "$clients"); do
    code=$(printf 'T%02d' "$i")
    "$worker" "$code" "w$i" --seconds "$seconds" >"$work/out.$i" 2>"$work/err.$i" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=1; done
  if [ $status -ne 0 ]; then
    echo "pg_terminals: a terminal failed:" >&2
    cat "$work"/err.* "$work"/out.* >&2
    exit 1
  fi
  cat "$work"/out.* | awk -v s="$seconds" '/^changes/ { n += $2 } END { print n / s }'
  rm -f "$work"/out.* "$work"/err.*
}

pgbench_tps() {
  "$pg/pgbench" -c "$1" -j "$1" -T "$seconds" "$bench_db" 2>/dev/null |
    awk '/^tps = / { print $3; exit }'
}

printf '%-9s %16s %16s %8s\n' clients 'changes/s' 'pgbench tps' ratio
for clients in 1 4 16; do
  ours=()
  theirs=()
  for _ in $(seq 1 "$rounds"); do
    ours+=("$(terminals "$clients")")
    theirs+=("$(pgbench_tps "$clients")")
  done
  cps=$(printf '%s\n' "${ours[@]}" | median)
  tps=$(printf '%s\n' "${theirs[@]}" | median)
  awk -v c="$clients" -v cps="$cps" -v t="$tps" 'BEGIN {
    r = cps / t;
    printf "%-9d %16.1f %16.1f %8.2f  %s\n", c, cps, t, r, (r >= 0.5 ? "met" : "MISSED") }'
done
