#!/usr/bin/env bash
# The whole `controlesenha lookup` process against a minimal C program doing
# the same two reads through SQLite's C interface (bench/lookup_raw.c), and
# against the sqlite3 shell running the same two statements (itself slower
# than the C program), on the same demo store: wall time from start to exit
# and peak memory, alternating, medians. Goal: at most 2 times the C
# program's time and memory.
#   bench/lookup_process.sh [BUILD_DIR] [RUNS]    (default build/release, 41 runs)
# The tool runs from the build folder, finding its libraries there. Nothing
# is built or installed, and nothing is written outside a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-41}
runner=$build/bench/form_startup/form_startup_runner
raw=$build/bench/lookup_raw
tool=$build/tools/controlesenha/controlesenha
for f in "$runner" "$raw" "$tool"; do
  [ -x "$f" ] || { echo "lookup_process: $f is missing; build the preset first" >&2; exit 1; }
done
shell=$(command -v sqlite3) || { echo "lookup_process: no sqlite3 shell" >&2; exit 1; }

work=$(mktemp -d /tmp/controlesenha-lookup.XXXXXX)
trap 'rm -rf "$work"' EXIT
export CONTROLESENHA_CONFIG_DIR="$work/config" CONTROLESENHA_STORE="sqlite:$work/store.db"
"$tool" init --demo >/dev/null

# The data module's two statements with the values the lookup binds: the
# 12-character code the form passes, the code as stored, the branch.
cat >"$work/lookup.sql" <<'SQL'
SELECT
   OP.CDOPERADOR, OP.NMOPERADOR, OP.CDSENHOPER, GR.DSSENHACAIXA, OP.IDOPERATIVO,
   OP.DTULTATUSENH, OP.IDSTATUSENHA, OP.DTULTACESOPER
FROM
   OPERADOR OP, OPERGRUPOP OG, GRUPOPER GR
WHERE
   (OP.CDOPERADOR = 'DEMO        ')
AND(OP.CDOPERADOR = OG.CDOPERADOR)
AND(OG.CDGRUPOPER = GR.CDGRUPOPER);
SELECT
   COUNT(*) AS NRFILIAL
FROM
   FILIOPER
WHERE (CDOPERADOR = 'DEMO')
  AND (CDFILIAL   = '001');
SQL
# All three print the same operator.
"$tool" lookup DEMO --branch 001 | grep '"DEMO"' >/dev/null
"$raw" "$work/store.db" DEMO 001 | grep '^DEMO|' >/dev/null
"$shell" -batch "$work/store.db" <"$work/lookup.sql" | grep '^DEMO|' >/dev/null

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$runner" --runs "$runs" --goal-time 2 --goal-memory 2 --label "lookup process, start to exit" \
  "controlesenha=$tool lookup DEMO --branch 001" \
  "lookup_raw=$raw $work/store.db DEMO 001"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$runner" --runs "$runs" --goal-time 2 --goal-memory 0 --label "lookup process, start to exit" \
  "controlesenha=$tool lookup DEMO --branch 001" \
  "sqlite3=$shell -batch -init $work/lookup.sql $work/store.db .quit"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
