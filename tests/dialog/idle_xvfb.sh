#!/usr/bin/env bash
# The idle close of the real window on a real X server, with a policy idle
# time of 3 seconds (QTMINSISINA 0.05), no window manager or openbox:
#  1. keys typed and taps on the fields every second for longer than the
#     idle time: the form stays open;
#  2. the touch keyboard opened and tapped, then left alone: the keyboard
#     closes, then the form, as its exit button closes it;
# then the host's answer, the store (password kept, one idle-closed event)
# and the time it took are checked.
#   idle_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM [none|openbox]
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1
cli_bin=$2
wm=${3:-none}

tools=(Xvfb xdotool sqlite3)
[ "$wm" = openbox ] && tools+=(openbox)
require_tools idle "${tools[@]}"

private_workdir idle
fail() {
  echo "idle ($wm): $*" >&2
  [ -s "$work/host.err" ] && head -c 4000 "$work/host.err" >&2
  exit 1
}

private_xvfb "$work"
[ "$wm" = openbox ] && private_wm "$work"
demo_terminal "$work" "$cli_bin"
cp "$host_bin" "$work/host"
# The tool takes whole minutes; the form honours what the store holds.
sqlite3 "$work/store.db" "UPDATE PARAMSENHA SET QTMINSISINA = 0.05"
stored() { sqlite3 "$work/store.db" "SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'DEMO'"; }
idle_events() {
  sqlite3 "$work/store.db" \
    "SELECT COUNT(*) FROM EVENTOSENHA WHERE CDOPERADOR = 'DEMO' AND TPEVENTO = 'idle-closed'"
}
before=$(stored)

[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
"$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$form" ] || fail "the form did not appear"
sleep 0.3
alive() { kill -0 "$host_pid" 2>/dev/null; }
tap() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
now_ms() { date +%s%3N; }

# 1. Six seconds of use, a key or a tap every second.
form_tap "$form" 295 132
for i in 1 2 3 4 5 6; do
  sleep 1
  if [ $((i % 2)) -eq 0 ]; then form_tap "$form" 295 168; else xdotool type --delay 0 'a'; fi
  alive || fail "the form closed after $i s of use"
done

# 2. The keyboard over the form, tapped twice, then nothing.
form_tap "$form" 494 66
kbd=$(timeout 30 xdotool search --sync --name '^Teclado$' | head -n 1 || true)
[ -n "$kbd" ] || fail "the keyboard did not appear"
sleep 1
touch_key "$kbd" x
sleep 1
last=$(now_ms)  # the tap comes after this
touch_key "$kbd" y
for _ in $(seq 300); do alive || break; sleep 0.05; done
alive && fail "the form is still open 15 s after the last tap"
closed=$(($(now_ms) - last))
xdotool search --name '^Teclado$' >/dev/null 2>&1 && fail "the keyboard stayed open"
status=0
wait "$host_pid" || status=$?
host_pid=""
[ "$closed" -ge 3000 ] || fail "closed $closed ms after the last tap, before the idle time"
[ "$status" -eq 1 ] && [ "$(cat "$work/host.out")" = "password not changed" ] ||
  fail "host exited $status with '$(cat "$work/host.out")'"
[ "$(stored)" = "$before" ] || fail "the password changed"
[ "$(idle_events)" -eq 1 ] || fail "$(idle_events) idle-closed events"
echo "idle ($wm): kept open by keys and taps, closed ${closed} ms after the last tap, keyboard first"
