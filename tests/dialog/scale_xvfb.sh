#!/usr/bin/env bash
# The form at a screen's size, on a private Xvfb with no window manager or
# under openbox, measured from the X server: drawn at the factor the screen
# calls for, centred, its message box over it at the same factor, the touch
# keyboard clear of it and on the screen; a screenshot of the form with the
# checklist showing is kept for a look.
#   scale_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM XGRAB WIDTHxHEIGHT FACTOR OUT-DIR [none|openbox]
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1 cli_bin=$2 grab=$3 size=$4 factor=$5 out=$6 wm=${7:-none}
sw=${size%x*} sh=${size#*x}

tools=(Xvfb xdotool)
[ "$wm" = openbox ] && tools+=(openbox)
require_tools scale "${tools[@]}"

private_workdir scale
fail() {
  echo "scale $size ($wm): $*" >&2
  [ -s "$work/host.err" ] && head -c 4000 "$work/host.err" >&2
  exit 1
}
private_xvfb "$work" "$size"
[ "$wm" = openbox ] && private_wm "$work"
demo_terminal "$work" "$cli_bin"
cp "$host_bin" "$work/host"
mkdir -p "$out"

[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
QT_QPA_PLATFORM=xcb "$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$form" ] || fail "the form did not appear"
sleep 0.3
geometry() { xdotool getwindowgeometry --shell "$1"; }
px() { awk -v v="$1" -v k="$factor" 'BEGIN { printf "%d", v * k + 0.5 }'; }

# Its size and place, as the X server has them.
eval "$(geometry "$form" | sed 's/^/F/')"
[ "$FWIDTH" -eq "$(px 537)" ] && [ "$FHEIGHT" -eq "$(px 296)" ] ||
  fail "the form is ${FWIDTH}x${FHEIGHT}, not $(px 537)x$(px 296) (factor $factor)"
[ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FWIDTH)) -le "$sw" ] && [ $((FY + FHEIGHT)) -le "$sh" ] ||
  fail "the form is off the screen: $FX,$FY"
if [ "$wm" = none ]; then
  dx=$((FX + FWIDTH / 2 - sw / 2)) dy=$((FY + FHEIGHT / 2 - sh / 2))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || fail "the form is not centred: $FX,$FY"
fi

# An empty current password confirmed: its box over the form, at its scale.
form_tap "$form" 295 132
xdotool key ctrl+Return
box=$(find_box "$form" || true)
[ -n "$box" ] || fail "no message for the empty password"
for _ in $(seq 30); do
  eval "$(geometry "$box" | sed 's/^/B/')"
  eval "$(geometry "$form" | sed 's/^/F/')"
  cx=$((BX + BWIDTH / 2)) cy=$((BY + BHEIGHT / 2))
  [ "$cx" -ge "$FX" ] && [ "$cx" -le $((FX + FWIDTH)) ] && [ "$cy" -ge "$FY" ] &&
    [ "$cy" -le $((FY + FHEIGHT)) ] && break
  sleep 0.1
done
[ "$cx" -ge "$FX" ] && [ "$cx" -le $((FX + FWIDTH)) ] && [ "$cy" -ge "$FY" ] &&
  [ "$cy" -le $((FY + FHEIGHT)) ] || fail "the box is not over the form: $BX,$BY"
[ "$BWIDTH" -eq "$(px 440)" ] || fail "the box is $BWIDTH wide, not $(px 440)"
"$grab" 0 "$out/box-$size-$wm.png"
xdotool mousemove --window "$box" $((BWIDTH / 2)) $((BHEIGHT / 2)) click 1
sleep 0.3

# The current password, then a new one: the checklist in the picture.
form_tap "$form" 295 132
xdotool type --delay 20 'Demo2024'
form_tap "$form" 295 168
xdotool type --delay 20 'novo20'
sleep 0.4
"$grab" 0 "$out/form-$size-$wm.png"

# The keyboard opens on the screen, clear of the form.
form_tap "$form" 494 66
kbd=$(timeout 30 xdotool search --sync --name '^Teclado$' | head -n 1 || true)
[ -n "$kbd" ] || fail "the keyboard did not appear"
clear=no
for _ in $(seq 30); do
  eval "$(geometry "$kbd" | sed 's/^/K/')"
  eval "$(geometry "$form" | sed 's/^/F/')"
  if [ "$KX" -ge 0 ] && [ "$KY" -ge 0 ] && [ $((KX + KWIDTH)) -le "$sw" ] &&
    [ $((KY + KHEIGHT)) -le "$sh" ] &&
    { [ "$KY" -ge $((FY + FHEIGHT)) ] || [ $((KY + KHEIGHT)) -le "$FY" ] ||
      [ "$KX" -ge $((FX + FWIDTH)) ] || [ $((KX + KWIDTH)) -le "$FX" ]; }; then
    clear=yes
    break
  fi
  sleep 0.1
done
[ "$clear" = yes ] || fail "the keyboard covers the form or leaves the screen: $KX,$KY ${KWIDTH}x${KHEIGHT}"
"$grab" 0 "$out/keyboard-$size-$wm.png"
touch_key "$kbd" cancel
sleep 0.3

form_tap "$form" 44 257
for _ in $(seq 100); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host_pid" 2>/dev/null && fail "the exit button did not close the form"
wait "$host_pid" || true
host_pid=""
echo "scale $size ($wm): form ${FWIDTH}x${FHEIGHT} at factor $factor; pictures in $out"
