#!/usr/bin/env bash
# End to end on a real X server: a private Xvfb, the host program (which
# loads the module) on the xcb platform, keys typed with xdotool (current
# password, Enter, new password, Enter, confirmation, Ctrl+Enter), then the
# store is checked.
#   e2e_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1
cli_bin=$2

for tool in Xvfb xdotool sqlite3 md5sum; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (run tools/setup-deps.sh)" >&2; exit 1; }
done

private_workdir e2e

# A display of its own.
private_xvfb "$work"

# The demo store and the terminal's parameter file beside the host program.
demo_terminal "$work" "$cli_bin"
cp "$host_bin" "$work/host"
history_before=$(sqlite3 "$work/store.db" "SELECT COUNT(*) FROM CONTROLSENHA WHERE CDOPERADOR = 'DEMO'")

# Under AddressSanitizer: libxkbcommon-x11 strndup()s X replies that carry no
# terminating NUL, which is correct use of strndup but trips strict string
# checks; the rest of the sanitizer settings stay.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
QT_QPA_PLATFORM=xcb "$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
win=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$win" ] || { echo "e2e: the form did not appear" >&2; head -c 4000 "$work/host.err" >&2; exit 1; }
xdotool windowfocus --sync "$win" 2>/dev/null || true

xdotool type --delay 30 'Demo2024'
xdotool key Return
xdotool type --delay 30 'Novo2025'
xdotool key Return
xdotool type --delay 30 'Novo2025'
xdotool key ctrl+Return

# The form closes by itself when the change is stored.
status=0
for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$host_pid" 2>/dev/null; then
  echo "e2e: the form is still open" >&2; cat "$work/host.err" >&2; exit 1
fi
wait "$host_pid" || status=$?
host_pid=""
out=$(cat "$work/host.out")
[ "$status" -eq 0 ] && [ "$out" = "password changed" ] || {
  echo "e2e: host exited $status with '$out'" >&2; cat "$work/host.err" >&2; exit 1; }

# The store: the web digest of the new password, one more history row, and
# the new password is the current one now (the confirmation check is reached).
web=$(sqlite3 "$work/store.db" "SELECT CDSENHAOPERWEB FROM OPERADOR WHERE CDOPERADOR = 'DEMO'")
expected=$(printf '%s' 'Novo2025' | md5sum | cut -d' ' -f1)
[ "$web" = "$expected" ] || { echo "e2e: web digest '$web', expected '$expected'" >&2; exit 1; }
history_after=$(sqlite3 "$work/store.db" "SELECT COUNT(*) FROM CONTROLSENHA WHERE CDOPERADOR = 'DEMO'")
[ "$history_after" -eq $((history_before + 1)) ] || {
  echo "e2e: history rows $history_before -> $history_after" >&2; exit 1; }
check=$(printf 'Novo2025\nA\nB\n' | "$cli_bin" change DEMO || true)
case "$check" in
  Confirma*) ;;
  *) echo "e2e: the new password is not the current one: '$check'" >&2; exit 1 ;;
esac
echo "e2e: password changed through the real window; store checked"
