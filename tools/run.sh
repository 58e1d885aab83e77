#!/usr/bin/env bash
# Sets everything up and runs the main job on the embedded SQLite store:
# installs the packages, builds, creates the demo store and the terminal's
# parameter file if absent, shows the demo operator's record and password
# history, and opens the change-password form for the demo operator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/tools/setup-deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin="$root/build/release/tools/controlesenha/controlesenha"
"$bin" init --demo
echo "== operator DEMO at branch 001"
"$bin" lookup DEMO --branch 001
echo "== password history of DEMO"
"$bin" history DEMO

# The form: the host program loads the module and calls its entry for DEMO.
# The terminal's parameter file lies beside the host program.
host="$root/build/release/tools/alterar-senha/alterar-senha"
params="$(dirname "$host")/PARAMETROSQEL.CDS"
[ -f "$params" ] || "$bin" param-file --branch 001 --schema DEMO --out "$params" >/dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display: DISPLAY is not set, and the change-password form is a window." >&2
  echo "run.sh: run this from a desktop session, or see README.md (Running without a screen)." >&2
  exit 1
fi
echo "== the change-password form for DEMO (current password Demo2024)"
status=0
"$host" DEMO || status=$?
[ "$status" -le 1 ] || exit "$status"
echo "== password history of DEMO"
"$bin" history DEMO
