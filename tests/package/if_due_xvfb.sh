#!/usr/bin/env bash
# alterar-senha --if-due through the real host program, for each state of
# the demo store's operators: the form appears only for a password that is
# due (expiring, must-change, expired) and is closed with its exit button;
# valid and blocked are answered without a display, with their statuses.
#   if_due_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1
cli=$2

require_tools if-due Xvfb xdotool sqlite3

private_workdir if-due
private_xvfb "$work"
demo_terminal "$work" "$cli"
cp "$host_bin" "$work/host"
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

fail() { echo "if-due: $*" >&2; cat "$work/err" >&2 2>/dev/null || true; exit 1; }

# expect_answer CODE STATUS OUTPUT: answered without a display.
expect_answer() {
  local status=0
  env -u DISPLAY "$work/host" --if-due "$1" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$2" ] || fail "$1: exit $status, expected $2"
  [ "$(cat "$work/out")" = "$3" ] || fail "$1: printed '$(cat "$work/out")', expected '$3'"
}

# expect_form CODE: the form appears; its exit button closes it unchanged.
expect_form() {
  "$work/host" --if-due "$1" >"$work/out" 2>"$work/err" &
  host_pid=$!
  local win
  win=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
  [ -n "$win" ] || fail "$1: the form did not appear"
  # The exit button, 70 by 46 at 9,234 in the form.
  form_tap "$win" 44 257
  for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  local status=0
  wait "$host_pid" || status=$?
  host_pid=""
  [ "$status" -eq 1 ] && [ "$(cat "$work/out")" = "password not changed" ] ||
    fail "$1: exit $status, printed '$(cat "$work/out")'"
}

expect_answer GERENTE 0 valid
expect_form DEMO      # expiring in 3 days
expect_form CAIXA2    # reset by the administrator
sqlite3 "$work/store.db" \
  "UPDATE OPERADOR SET DTULTATUSENH = '2020-01-01 08:00:00.000' WHERE CDOPERADOR = 'GERENTE'"
expect_form GERENTE   # expired
"$cli" block GERENTE >/dev/null
expect_answer GERENTE 3 blocked
grep -q "is blocked; an administrator must unblock or reset it" "$work/err" || fail "blocked: no message"
expect_answer NINGUEM 2 ""
grep -q "there is no operator 'NINGUEM'" "$work/err" || fail "NINGUEM: no message"

# Without --if-due the form does not open for a code that names no one: the
# module's message says so, OK closes it, exit 2, and nothing is recorded.
events_before=$(sqlite3 "$work/store.db" "SELECT COUNT(*) FROM EVENTOSENHA")
"$work/host" NINGUEM >"$work/out" 2>"$work/err" &
host_pid=$!
box=$(timeout 30 xdotool search --sync --onlyvisible --name '.' | head -n 1 || true)
[ -n "$box" ] || fail "NINGUEM: no message box"
# The message box, not the form (never under 296 pixels high, at any scale).
height=$(xdotool getwindowgeometry --shell "$box" | sed -n 's/^HEIGHT=//p')
[ "$height" -lt 296 ] || fail "NINGUEM: the form opened (a window $height pixels high)"
# A tap anywhere on the box closes it (found again: it may have been remapped).
sleep 0.5
box=$(xdotool search --onlyvisible --name '.' | head -n 1)
xdotool mousemove --window "$box" 100 60 click 1
for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$host_pid" || status=$?
host_pid=""
[ "$status" -eq 2 ] || fail "NINGUEM: exit $status, expected 2"
grep -q "there is no operator 'NINGUEM'" "$work/err" || fail "NINGUEM: no line on standard error"
[ "$(sqlite3 "$work/store.db" "SELECT COUNT(*) FROM EVENTOSENHA")" = "$events_before" ] ||
  fail "NINGUEM: an event was recorded"
echo "if-due: each state through the host program"
