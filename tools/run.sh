#!/usr/bin/env bash
# Sets everything up and runs the main job on the embedded SQLite store:
# installs the packages, builds, creates the demo store and the terminal's
# parameter file if absent, shows the demo operator's record and password
# history, and opens the change-password form for the demo operator.
set -euo pipefail
source "$(dirname "$0")/terminal-env.sh"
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
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "== the change-password form for DEMO (current password Demo2024)"
  status=0
  "$host" DEMO || status=$?
  [ "$status" -le 1 ] || exit "$status"
  echo "== password history of DEMO"
  "$bin" history DEMO
  exit 0
fi

# No screen (a server, a container): the same form on a private virtual
# display. It is opened for DEMO, photographed, and closed with its own exit
# button, so the run shows the real window without changing the demo data.
echo "== no display: the form for DEMO on a private virtual display (Xvfb)"
private_workdir run
private_xvfb "$work"

"$host" DEMO >"$work/host.out" 2>&1 &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
if [ -z "$form" ]; then
  echo "run.sh: the form did not appear:" >&2
  cat "$work/host.out" >&2
  exit 1
fi
sleep 0.5
shot="$root/build/release/alterar-senha-DEMO.png"
"$root/build/release/tools/xgrab/xgrab" "$form" "$shot"
echo "   the form as it was shown: $shot"
# The exit button (left 9, top 234, 70 by 46) closes it without a change.
form_tap "$form" 44 257
status=0
wait "$host_pid" || status=$?
host_pid=""
cat "$work/host.out"
[ "$status" -le 1 ] || exit "$status"
echo "   to type a change yourself, run tools/run.sh from a desktop session"
