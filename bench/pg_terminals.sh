#!/usr/bin/env bash
# Whole password changes (history, verdict, update, commit, as the form makes
# them) per second of 1, 4 and 16 terminal processes against one PostgreSQL
# server, beside pgbench's default script (TPC-B like) with the same client
# counts on the same server in the same run, with the p50 and p99 time of one
# change and of one pgbench transaction. pgbench is made fair: initialised at
# a scale of the largest client count (at scale 1 its clients queue on one
# branch row, which halves its throughput at 16) and run with prepared
# statements, as the terminals' statements are. Goals: at least 0.7 times
# pgbench's transactions per second at each count; p99 of a change at 16
# terminals no worse than pgbench's.
#
#   bench/pg_terminals.sh [BUILD_DIR] [SECONDS] [ROUNDS]
#                                   (default build/release, 5 s, 3 rounds)
#
# Each terminal changes the passwords of 100 operators of its own in turn,
# each with 100 history rows to begin with. The two sides run in turn, ROUNDS
# times each; the medians of the rounds are compared, so a burst of load from
# elsewhere on the machine does not decide the figure. Runs beside a private
# server (tools/with-postgres.sh) unless one is given; writes only to a
# temporary folder.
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

pool=100
export CONTROLESENHA_STORE="postgresql://$PGUSER@/$store_db?host=$PGHOST"
export CONTROLESENHA_CONFIG_DIR=$work/config
"$tool" init >/dev/null
"$pg/psql" -q -v ON_ERROR_STOP=1 -d "$store_db" <<SQL
INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, IDUTCTRSENOP) VALUES (1, 'Caixa', 'S');
INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, NRERROSENHA,
  QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 10, 'XXXXXXXX[M1][N1]', 3, 10, 'S');
INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, IDSTATUSENHA, IDATUOPERADOR)
  SELECT 'T' || lpad(t::text, 2, '0') || '_' || lpad(n::text, 5, '0'), 'Terminal ' || t, 'inicial',
         'A', 'A', 'A'
  FROM generate_series(1, 16) AS t, generate_series(1, $pool) AS n;
INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP)
  SELECT CDOPERADOR, 1, 'S' FROM OPERADOR;
INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, IDATUCTRLSENHA)
  SELECT CDOPERADOR, timestamp '2023-12-31' - k * interval '1 hour',
         substr(md5(CDOPERADOR || k), 1, 20), 'I'
  FROM OPERADOR, generate_series(1, 100) AS k;
ANALYZE;
SQL
# One branch row per client at the largest count.
scale=16
"$pg/pgbench" -i -q -s "$scale" "$bench_db" >/dev/null 2>&1

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# p50 and p99 (nearest rank) of the numbers on standard input, in milliseconds from microseconds.
latency() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- -"; exit }
    p50 = int(NR * 0.50); if (p50 < NR * 0.50) p50++; if (p50 < 1) p50 = 1
    p99 = int(NR * 0.99); if (p99 < NR * 0.99) p99++; if (p99 < 1) p99 = 1
    printf "%.2f %.2f\n", v[p50] / 1000, v[p99] / 1000 }'
}

# Changes per second of CLIENTS terminals and the p50 and p99 of one change.
terminals() {
  local clients=$1 pids=() status=0 i
  for i in $(seq 1 "$clients"); do
    "$worker" "$(printf 'T%02d_' "$i")" "w$i" --whole "$seconds" --pool "$pool" \
      --latencies "$work/lat.$i" >"$work/out.$i" 2>"$work/err.$i" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=1; done
  if [ $status -ne 0 ]; then
    echo "pg_terminals: a terminal failed:" >&2
    cat "$work"/err.* "$work"/out.* >&2
    exit 1
  fi
  echo "$(cat "$work"/out.* | awk -v s="$seconds" '/^changes/ { n += $2 } END { print n / s }')" \
    "$(cat "$work"/lat.* | latency)"
  rm -f "$work"/out.* "$work"/err.* "$work"/lat.*
}

# pgbench's transactions per second and the p50 and p99 of one transaction.
pgbench_tps() {
  local tps
  tps=$(cd "$work" && "$pg/pgbench" -M prepared -c "$1" -j "$1" -T "$seconds" -l --log-prefix=pgb \
    "$bench_db" 2>/dev/null | awk '/^tps = / { print $3; exit }')
  echo "$tps $(cat "$work"/pgb.* | awk '{ print $3 }' | latency)"
  rm -f "$work"/pgb.*
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); pgbench at scale $scale, -M prepared"
printf '%-8s %11s %9s %9s | %11s %9s %9s | %6s\n' clients 'changes/s' 'p50 ms' 'p99 ms' \
  'pgbench tps' 'p50 ms' 'p99 ms' ratio
for clients in 1 4 16; do
  ours=() theirs=() o50=() o99=() t50=() t99=()
  for _ in $(seq 1 "$rounds"); do
    read -r cps p50 p99 <<<"$(terminals "$clients")"
    ours+=("$cps") o50+=("$p50") o99+=("$p99")
    read -r tps p50 p99 <<<"$(pgbench_tps "$clients")"
    theirs+=("$tps") t50+=("$p50") t99+=("$p99")
  done
  cps=$(printf '%s\n' "${ours[@]}" | median)
  tps=$(printf '%s\n' "${theirs[@]}" | median)
  awk -v c="$clients" -v cps="$cps" -v t="$tps" \
    -v o50="$(printf '%s\n' "${o50[@]}" | median)" -v o99="$(printf '%s\n' "${o99[@]}" | median)" \
    -v t50="$(printf '%s\n' "${t50[@]}" | median)" -v t99="$(printf '%s\n' "${t99[@]}" | median)" \
    'BEGIN {
    r = cps / t;
    met = r >= 0.7 && (c != 16 || o99 <= t99) ? "met" : "MISSED";
    printf "%-8d %11.1f %9.2f %9.2f | %11.1f %9.2f %9.2f | %6.2f  %s\n",
      c, cps, o50, o99, t, t50, t99, r, met }'
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
