#!/usr/bin/env bash
# The whole `controlesenha lookup` process against the sqlite3 shell running
# the same two statements (the operator and its branch) on the same demo
# store: wall time from start to exit and peak memory, the two alternating,
# medians. Goal: at most 2 times the sqlite3 shell's time.
#   bench/lookup_process.sh [BUILD_DIR] [RUNS]    (default build/release, 41 runs)
# The tool runs as installed (the build folder's install rules, into a
# temporary folder), finding its libraries as a terminal's copy does. Nothing
# is built, and nothing is written outside a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-41}
runner=$build/bench/form_startup/form_startup_runner
[ -x "$runner" ] || { echo "lookup_process: $runner is missing; build it first" >&2; exit 1; }
shell=$(command -v sqlite3) || { echo "lookup_process: no sqlite3 shell" >&2; exit 1; }

work=$(mktemp -d /tmp/controlesenha-lookup.XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/root" --component runtime >"$work/install.log" 2>&1 || {
  echo "lookup_process: installing from $build failed (build every target first):" >&2
  tail -n 5 "$work/install.log" >&2
  exit 1
}
tool=$work/root/bin/controlesenha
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
# Both print the same operator.
"$tool" lookup DEMO --branch 001 | grep -q '"DEMO"'
"$shell" -batch "$work/store.db" <"$work/lookup.sql" | grep -q '^DEMO|'

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$runner" --runs "$runs" --goal-time 2 --goal-memory 0 --label "lookup process, start to exit" \
  "controlesenha=$tool lookup DEMO --branch 001" \
  "sqlite3=$shell -batch -init $work/lookup.sql $work/store.db .quit"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
