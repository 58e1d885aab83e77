#!/usr/bin/env bash
# Sets everything up and runs the main job on the embedded SQLite store:
# installs the packages, builds, creates the demo store if absent, and shows
# the demo operator's record and password history.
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
