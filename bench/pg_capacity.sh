#!/usr/bin/env bash
# How many terminals one PostgreSQL server carries: in one run, against one
# server,
#   - whole password changes per second (history, current password, verdict,
#     guarded change, as the form makes them) and operator lookups per second
#     (the lookup a terminal makes when an operator logs in) of 1, 4, 16 and
#     64 terminal processes, beside pgbench's TPC-B-like script and its
#     select-only script (-S) with the same client counts;
#   - the cost of an idle terminal: 64 terminals that made a change and then
#     keep their session open, the server's memory (proportional set size of
#     its processes) and backends before and beside them, against 64 idle
#     psql sessions;
#   - the same 64 terminals through PgBouncer in transaction mode with a pool
#     of 4 server sessions, whose addresses do not say so (the store finds the
#     pooler), and, as the check of what that finding prevents, one terminal
#     whose address wrongly says pool_mode=session.
#
#   bench/pg_capacity.sh [BUILD_DIR] [SECONDS] [ROUNDS]
#                                   (default build/release, 5 s, 3 rounds)
#
# Each terminal works on 25 operators of its own, each with 100 history rows
# to begin with. Each side runs ROUNDS times, in turn with the other; the
# medians are printed. Runs beside a private server (tools/with-postgres.sh);
# writes only to a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-5}
rounds=${3:-3}
if [ -z "${CONTROLESENHA_PG_BIN:-}" ]; then
  exec "$root/tools/with-postgres.sh" "$0" "$build" "$seconds" "$rounds"
fi
if [ -z "${CONTROLESENHA_TEST_BOUNCER:-}" ]; then
  exec "$root/tools/with-pgbouncer.sh" --pool-size 4 "$0" "$build" "$seconds" "$rounds"
fi
pg=$CONTROLESENHA_PG_BIN
worker=$build/tools/changeworker/change_worker
tool=$build/tools/controlesenha/controlesenha
for f in "$worker" "$tool"; do
  [ -x "$f" ] || { echo "pg_capacity: $f is missing; build the preset first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/controlesenha-capacity.XXXXXX)
trap 'rm -rf "$work"' EXIT
store_db=cscap_$$
bench_db=pgbcap_$$
"$pg/createdb" "$store_db"
"$pg/createdb" "$bench_db"
trap '"$pg/dropdb" --force --if-exists "$store_db" || true; "$pg/dropdb" --force --if-exists "$bench_db" || true; rm -rf "$work"' EXIT

pool=25
most=64
direct="postgresql://$PGUSER@/$store_db?host=$PGHOST"
read -r bhost bport <<<"$CONTROLESENHA_TEST_BOUNCER"
pooled="postgresql://$PGUSER@$bhost:$bport/$store_db"
export CONTROLESENHA_STORE=$direct
export CONTROLESENHA_CONFIG_DIR=$work/config
"$tool" init >/dev/null
"$pg/psql" -q -v ON_ERROR_STOP=1 -d "$store_db" <<SQL
INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, IDUTCTRSENOP) VALUES (1, 'Caixa', 'S');
INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, NRERROSENHA,
  QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 10, 'XXXXXXXX[M1][N1]', 3, 10, 'S');
INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, IDSTATUSENHA, IDATUOPERADOR)
  SELECT 'T' || lpad(t::text, 2, '0') || '_' || lpad(n::text, 5, '0'), 'Terminal ' || t, 'inicial',
         'A', 'A', 'A'
  FROM generate_series(1, $most) AS t, generate_series(1, $pool) AS n;
INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP)
  SELECT CDOPERADOR, 1, 'S' FROM OPERADOR;
INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) SELECT CDOPERADOR, '001' FROM OPERADOR;
INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, IDATUCTRLSENHA)
  SELECT CDOPERADOR, timestamp '2023-12-31' - k * interval '1 hour',
         substr(md5(CDOPERADOR || k), 1, 20), 'I'
  FROM OPERADOR, generate_series(1, 100) AS k;
ANALYZE;
SQL
# Scale 16: 16 branches, so 64 clients are not all queued on one row.
"$pg/pgbench" -i -q -s 16 "$bench_db" >/dev/null 2>&1

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Per second of CLIENTS terminals doing MODE (--whole or --lookups) on STORE.
terminals() {
  local mode=$1 clients=$2 store=$3 pids=() status=0 i
  # Passwords of a tag of their own, never of an earlier run's history.
  local run=$RANDOM
  for i in $(seq 1 "$clients"); do
    CONTROLESENHA_STORE=$store "$worker" "$(printf 'T%02d_' "$i")" "r${run}t$i" "$mode" "$seconds" \
      --pool "$pool" >"$work/out.$i" 2>"$work/err.$i" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=1; done
  if [ $status -ne 0 ]; then
    echo "pg_capacity: a terminal failed ($mode, $clients, $store):" >&2
    cat "$work"/err.* "$work"/out.* | sort | uniq -c | head -20 >&2
    exit 1
  fi
  cat "$work"/out.* | awk -v s="$seconds" '/^(changes|lookups)/ { n += $2 } END { print n / s }'
  rm -f "$work"/out.* "$work"/err.*
}

pgbench_tps() {
  local jobs=$(($1 < 2 ? 1 : 2))
  "$pg/pgbench" -c "$1" -j "$jobs" -T "$seconds" $2 "$bench_db" 2>/dev/null |
    awk '/^tps = / { print $3; exit }'
}

# Median of ROUNDS runs of a command that prints one number.
rounds_of() {
  local r
  for r in $(seq 1 "$rounds"); do "$@"; done | median
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "server: $("$pg/postgres" --version), $(nproc) cores; ${seconds} s x $rounds rounds, medians"
printf '%-8s %11s %12s %7s | %10s %12s %7s\n' terminals 'changes/s' 'pgbench tps' ratio \
  'lookups/s' 'pgbench -S' ratio
for clients in 1 4 16 64; do
  ch=() tp=() lk=() sel=()
  for _ in $(seq 1 "$rounds"); do
    ch+=("$(terminals --whole "$clients" "$direct")")
    tp+=("$(pgbench_tps "$clients" "")")
    lk+=("$(terminals --lookups "$clients" "$direct")")
    sel+=("$(pgbench_tps "$clients" -S)")
  done
  awk -v c="$clients" \
    -v ch="$(printf '%s\n' "${ch[@]}" | median)" -v tp="$(printf '%s\n' "${tp[@]}" | median)" \
    -v lk="$(printf '%s\n' "${lk[@]}" | median)" -v sel="$(printf '%s\n' "${sel[@]}" | median)" \
    'BEGIN { printf "%-8d %11.0f %12.0f %7.2f | %10.0f %12.0f %7.2f\n",
      c, ch, tp, ch / tp, lk, sel, lk / sel }'
done

# ---- the cost of an idle session ----
# Proportional set size of the server's processes, in kB: shared memory is
# counted once in all, each process's own pages in full.
server_pss() {
  local total=0 pid pss postmaster
  postmaster=$(head -n 1 "$PGHOST/data/postmaster.pid")
  for pid in "$postmaster" $(pgrep -P "$postmaster" || true); do
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${pss:-0}))
  done
  echo "$total"
}
backends() {
  "$pg/psql" -Atq -d postgres -c "SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = 'client backend'"
}
# Waits until N sessions named NAME are open.
await_sessions() {
  local name=$1 n=$2
  for _ in $(seq 1 600); do
    [ "$("$pg/psql" -Atq -d postgres -c "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = '$name'")" -ge "$n" ] && return 0
    sleep 0.1
  done
  echo "pg_capacity: the $n $name sessions never opened" >&2
  exit 1
}

sleep 1
base_pss=$(server_pss)
base_backends=$(backends)
pids=()
hold=$((30 + most / 4))
for i in $(seq 1 "$most"); do
  CONTROLESENHA_STORE="$direct&application_name=cs_idle" "$worker" "$(printf 'T%02d_' "$i")" \
    "i${RANDOM}t$i" --whole 0.2 --pool "$pool" --hold "$hold" >/dev/null 2>&1 &
  pids+=($!)
done
await_sessions cs_idle "$most"
sleep 2
ours_pss=$(server_pss)
ours_backends=$(backends)
kill "${pids[@]}" 2>/dev/null || true
wait "${pids[@]}" 2>/dev/null || true
sleep 1
mkfifo "$work/idle"
exec 9<>"$work/idle"
pids=()
for i in $(seq 1 "$most"); do
  PGAPPNAME=psql_idle "$pg/psql" -q -d "$store_db" <"$work/idle" >/dev/null 2>&1 &
  pids+=($!)
done
await_sessions psql_idle "$most"
sleep 1
bare_pss=$(server_pss)
kill "${pids[@]}" 2>/dev/null || true
wait "${pids[@]}" 2>/dev/null || true
exec 9>&-
max_conn=$("$pg/psql" -Atq -d postgres -c "SHOW max_connections")
awk -v n="$most" -v b="$base_pss" -v o="$ours_pss" -v p="$bare_pss" -v bb="$base_backends" \
  -v ob="$ours_backends" -v mc="$max_conn" 'BEGIN {
  printf "idle terminals: %d sessions add %d backends (of max_connections %d); server memory %.1f MB before, %.1f MB beside them: %.0f kB per terminal (an idle psql session: %.0f kB)\n",
    n, ob - bb, mc, b / 1024, o / 1024, (o - b) / n, (p - b) / n }'

# ---- through PgBouncer in transaction mode ----
ch=() lk=()
for _ in $(seq 1 "$rounds"); do
  ch+=("$(terminals --whole "$most" "$pooled")")
  lk+=("$(terminals --lookups "$most" "$pooled")")
done
printf '%s terminals through pgbouncer (transaction mode, %s server sessions): %.0f changes/s, %.0f lookups/s\n' \
  "$most" "$PGBOUNCER_POOL_SIZE" "$(printf '%s\n' "${ch[@]}" | median)" \
  "$(printf '%s\n' "${lk[@]}" | median)"
# What finding the pooler prevents: statements kept prepared on a server
# session the next transaction does not get.
pids=()
for i in $(seq 1 8); do
  CONTROLESENHA_STORE="$pooled?pool_mode=session" "$worker" "$(printf 'T%02d_' "$i")" "x$i" \
    --whole 1 --pool "$pool" >"$work/wrong.$i" 2>&1 &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
echo "8 terminals with pool_mode=session said wrongly: $failed failed;" \
  "$(cat "$work"/wrong.* | grep -m1 -o 'prepared statement.*' || echo 'no statement error')"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
