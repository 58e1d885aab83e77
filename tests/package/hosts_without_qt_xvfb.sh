#!/usr/bin/env bash
# Hosts with no Qt of their own, as most point-of-sale programs are, against
# the built module on a private Xvfb:
# - the C example without a display: refused in one line, nothing shown;
# - the C example: a real password change typed with xdotool, the store
#   checked;
# - Python through ctypes (ctypes_host.py): three dialogs closed with their
#   exit buttons, the module's application kept, refused to another thread,
#   ended at Finalize and made again.
#   hosts_without_qt_xvfb.sh C-HOST MODULE CONTROLESENHA-PROGRAM
set -euo pipefail
here=$(dirname "$0")
source "$here/../../tools/terminal-env.sh"
c_host=$1
module=$2
cli=$3

require_tools hosts Xvfb xdotool python3 sqlite3 md5sum

private_workdir hosts
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

fail() { echo "hosts: $*" >&2; exit 1; }

# Waits for the dialog to be up; its window's id then in `win`.
wait_dialog() {
  win=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
  [ -n "$win" ] || { head -c 4000 "$work/err" >&2; fail "the dialog did not appear ($1)"; }
}
# Waits until that window is gone, its call over (the next call's dialog
# may be up already).
wait_dialog_gone() {
  for _ in $(seq 300); do
    xdotool search --name '^Alterar Senha$' 2>/dev/null | grep -qx "$win" || return 0
    sleep 0.1
  done
  fail "the dialog stayed open ($1)"
}
wait_host() {
  for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  status=0
  wait "$host_pid" || status=$?
  host_pid=""
}

# No display at all: a one-line refusal, and the host lives on.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$c_host" "$module" DEMO \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && [ "$(cat "$work/out")" = "the dialog could not be shown" ] &&
  grep -q 'CriaAlterarSenha: no display' "$work/err" ||
  { cat "$work/err" >&2; fail "without a display: exit $status, '$(cat "$work/out")'"; }

private_xvfb "$work"
demo_terminal "$work" "$cli"
# The terminal's parameter file lies beside the host program.
cp "$c_host" "$work/c-host"

# The C host: a real change.
"$work/c-host" "$module" DEMO >"$work/out" 2>"$work/err" &
host_pid=$!
wait_dialog "C host"
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool type --delay 30 'Demo2024'
xdotool key Return
xdotool type --delay 30 'Novx2025'
xdotool key Return
xdotool type --delay 30 'Novx2025'
xdotool key ctrl+Return
wait_host
[ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "password changed" ] ||
  { cat "$work/err" >&2; fail "C host: exit $status, '$(cat "$work/out")'"; }
web=$(sqlite3 "$work/store.db" "SELECT CDSENHAOPERWEB FROM OPERADOR WHERE CDOPERADOR = 'DEMO'")
[ "$web" = "$(printf '%s' 'Novx2025' | md5sum | cut -d' ' -f1)" ] ||
  fail "C host: the store holds web digest '$web', not the new password's"

# Python through ctypes. An instrumented module needs its sanitizer's
# run-time loaded first, which an uninstrumented interpreter does not do.
# (The interpreter's own memory lives until exit: no leak check for it.)
python_env=(LC_ALL=C.UTF-8)
asan=$(ldd "$module" | awk '/libasan/ { print $3 }')
[ -n "$asan" ] && python_env+=(LD_PRELOAD="$asan" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0")
env "${python_env[@]}" python3 "$here/ctypes_host.py" "$module" DEMO >"$work/out" 2>"$work/err" &
host_pid=$!
for round in 1 2 3; do
  wait_dialog "Python, dialog $round"
  # The exit button, 70 by 46 at 9,234 in the dialog.
  form_tap "$win" 44 257
  wait_dialog_gone "Python, dialog $round"
done
wait_host
if [ "$status" -ne 0 ] || grep -q FAILED "$work/out"; then
  cat "$work/out" "$work/err" >&2
  fail "Python host: exit $status"
fi
grep -q 'CriaAlterarSenha: called from another thread' "$work/err" ||
  { cat "$work/err" >&2; fail "Python host: the other thread's call was not refused in words"; }
echo "hosts: the C host changed the password and Python ran three dialogs, with no Qt of their own"
