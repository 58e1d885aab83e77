#!/usr/bin/env bash
# The idle close of the real window on a real X server, with a policy idle
# time of 3 seconds (QTMINSISINA 0.05), no window manager or openbox:
#  1. keys typed and taps on the fields every second for longer than the
#     idle time: the form stays open;
#  2. the touch keyboard opened and tapped, then left alone: the keyboard
#     closes, then the form, as its exit button closes it;
# then the host's answer, the store (password kept, one idle-closed event)
# and the time it took are checked;
#  3. with an idle time of 15 seconds (QTMINSISINA 0.25), its last quarter
#     counts down in the notice line (read back from the X server by xgrab):
#     not before, changing each second, gone at a key, whose time starts
#     anew; then the form closes at the end of the next count-down.
# A screenshot of the count-down is left in OUT-DIR.
#   idle_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM XGRAB OUT-DIR [none|openbox]
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1
cli_bin=$2
grab=$3
out=$4
wm=${5:-none}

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

# 3. 15 s of idle time: its last 3.75 s count down in the notice line, which
# opens with the expiry notice.
sqlite3 "$work/store.db" "UPDATE PARAMSENHA SET QTMINSISINA = 0.25"
mkdir -p "$out"
"$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
form=$(timeout 30 xdotool search --sync --onlyvisible --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$form" ] || fail "the form did not appear for the count-down"
opened=$(now_ms)
sleep 0.3
read -r -a notice <<<"$(form_rect "$form" 85 224 368 17)"
# Waits up to $3 ms for the notice line to look (is) or not to look (not) as
# $2; leaves its look in `look`.
strip_wait() {
  local until=$(($(now_ms) + $3))
  while :; do
    look=$("$grab" --hash "$form" "${notice[@]}")
    if [ "$1" = is ]; then [ "$look" = "$2" ] && return 0; else [ "$look" != "$2" ] && return 0; fi
    [ "$(now_ms)" -lt "$until" ] || return 1
    sleep 0.1
  done
}
expiry=$("$grab" --hash "$form" "${notice[@]}")
[ "$("$grab" --count aa3c14 "$form" "${notice[@]}")" -gt 0 ] || fail "the form opened with no notice"
strip_wait not "$expiry" 16000 || fail "no count-down in the notice line"
started=$(($(now_ms) - opened))
[ "$started" -ge 9000 ] || fail "the count-down began ${started} ms after the form opened, not in the last quarter"
[ "$("$grab" --count aa3c14 "$form" "${notice[@]}")" -gt 0 ] || fail "the count-down is not in the notice colour"
"$grab" 0 "$out/idle-countdown-$wm.png"
strip_wait not "$look" 2000 || fail "the count-down did not change within 2 s"
alive || fail "the form closed before the key"
xdotool type --delay 0 'a'
key=$(now_ms)
strip_wait is "$expiry" 2000 || fail "a key did not end the count-down"
# The time starts anew at the key: the next count-down comes as late as the first.
strip_wait not "$expiry" 16000 || fail "no count-down after the key"
again=$(($(now_ms) - key))
[ "$again" -ge 9000 ] || fail "the count-down came back ${again} ms after the key"
for _ in $(seq 100); do alive || break; sleep 0.1; done
alive && fail "the form did not close after the count-down"
status=0
wait "$host_pid" || status=$?
host_pid=""
[ "$status" -eq 1 ] || fail "host exited $status after the count-down"
[ "$(idle_events)" -eq 2 ] || fail "$(idle_events) idle-closed events after the count-down"
echo "idle ($wm): kept open by keys and taps, closed ${closed} ms after the last tap, keyboard first;" \
  "count-down ${started} ms after opening, ended by a key, back ${again} ms after it"
