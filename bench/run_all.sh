#!/usr/bin/env bash
# Every benchmark of bench/README.md's table, one after the other, against
# one build folder, with the machine's load before each: the lookups and the
# verdict against the raw SQLite interface, the password's situation and the
# list of expiring passwords, a whole change and the growth
# with the history on both stores against the raw libraries, the terminals
# on PostgreSQL against pgbench (and a server's capacity, idle terminals and
# PgBouncer), the lookup process against the sqlite3
# shell and the form's start-up against a bare dialog.
#   bench/run_all.sh [BUILD_DIR] [DATA_DIR]
#                 (default build/release; the big stores in DATA_DIR, default
#                  a folder in the temporary folder, are built once and reused)
# Runs beside a private PostgreSQL server (tools/with-postgres.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
data=${2:-${TMPDIR:-/tmp}/controlesenha-bench}
if [ -z "${CONTROLESENHA_PG_BIN:-}" ]; then
  exec "$root/tools/with-postgres.sh" "$0" "$build" "$data"
fi
mkdir -p "$data"
load() { echo "-- load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }

echo "== $build"
load
"$build/bench/bench_lookups" --store="$data/lookups.db" 2>/dev/null | sed -n '/^median per call/,$p'
load
"$build/bench/bench_policy" --store-dir "$data" 2>/dev/null | grep -aE 'BM_.*ratio' | sed 's/^.*BM_/BM_/'
load
"$build/bench/bench_lifecycle" --store-dir "$data" 2>/dev/null | grep -aE 'goal'
load
"$build/bench/bench_change" --dir "$data"
load
"$root/bench/pg_terminals.sh" "$build" 5 3
load
"$root/bench/pg_capacity.sh" "$build" 5 3
load
"$root/bench/lookup_process.sh" "$build" 41 | grep -E 'median'
load
"$root/bench/form_startup.sh" "$build" 21 | grep -E 'median'
load
