#!/usr/bin/env bash
# The README's example host program against the built module, on a private
# Xvfb: the dialog opens for the demo operator, the exit button is clicked,
# and the example reports the password unchanged (exit status 1).
#   example_xvfb.sh EXAMPLE-PROGRAM MODULE CONTROLESENHA-PROGRAM
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
example=$1
module=$2
cli=$3

require_tools example Xvfb xdotool

private_workdir example

private_xvfb "$work"
demo_terminal "$work" "$cli"
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

"$example" "$module" DEMO >"$work/out" 2>"$work/err" &
host_pid=$!
win=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$win" ] || { echo "example: the dialog did not appear" >&2; head -c 4000 "$work/err" >&2; exit 1; }
# The exit button, 70 by 46 at 9,234 in the dialog.
form_tap "$win" 44 257
for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$host_pid" || status=$?
host_pid=""
out=$(cat "$work/out")
if [ "$status" -ne 1 ] || [ "$out" != "password not changed" ]; then
  echo "example: exit $status, output '$out'" >&2
  cat "$work/err" >&2
  exit 1
fi
echo "example: the host program loaded the module, showed the dialog and unloaded it"
