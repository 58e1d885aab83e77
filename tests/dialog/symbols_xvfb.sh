#!/usr/bin/env bash
# A whole change by taps only, on a private Xvfb (no window manager, or
# openbox): every field filled on the touch keyboard, the new password holding
# each kind of character a terminal types (a capital, a digit, , - . / \ _, a
# blank and Ç through shift); then the tool proves the store holds exactly
# that password by changing it again with it as the current one.
#   symbols_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM [none|openbox]
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1 cli_bin=$2 wm=${3:-none}
tools=(Xvfb xdotool)
[ "$wm" = openbox ] && tools+=(openbox)
require_tools symbols "${tools[@]}"

private_workdir symbols
fail() {
  echo "symbols ($wm): $*" >&2
  [ -s "$work/host.err" ] && head -c 4000 "$work/host.err" >&2
  exit 1
}
private_xvfb "$work"
[ "$wm" = openbox ] && private_wm "$work"
demo_terminal "$work" "$cli_bin"
cp "$host_bin" "$work/host"

[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
QT_QPA_PLATFORM=xcb "$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$form" ] || fail "the form did not appear"
sleep 0.3

# Taps a field, the keyboard button, the keys, then OK.
tap_field() {
  local y=$1 kbd
  shift
  form_tap "$form" 295 "$y"
  form_tap "$form" 494 66
  kbd=$(timeout 30 xdotool search --sync --onlyvisible --name '^Teclado$' | head -n 1 || true)
  [ -n "$kbd" ] || fail "the keyboard did not appear"
  sleep 0.3
  for key in "$@" ok; do touch_key "$kbd" "$key"; done
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Teclado$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the keyboard stayed open"
}
# "Ab1,-./\_ Ç": one-shot shift for the capitals.
symbols=(shift a b 1 comma hyphen dot slash backslash underscore space shift cedilla)
tap_field 132 shift d e m o 2 0 2 4
tap_field 168 "${symbols[@]}"
tap_field 204 "${symbols[@]}"
form_tap "$form" 494 257

for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host_pid" 2>/dev/null && fail "the form did not close after the change"
status=0
wait "$host_pid" || status=$?
host_pid=""
[ "$status" -eq 0 ] || fail "the host exited $status"

# The stored password is the one tapped: it opens the next change.
printf 'Ab1,-./\\_ \xc3\x87\nOxtra2026\nOxtra2026\n' | "$cli_bin" change DEMO >"$work/change.out" 2>&1 ||
  fail "the tapped password is not the stored one: $(cat "$work/change.out")"
echo "symbols ($wm): a password with , - . / \\ _, a blank and Ç tapped and stored"
