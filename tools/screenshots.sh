#!/usr/bin/env bash
# Takes the pictures of the form from the real windows on a private Xvfb,
# grabbed from the X server by xgrab:
#   alterar-senha.png  the form while the new password is typed, with the
#                      checklist of the policy's rules;
#   teclado.png        the form and the touch keyboard beside it (below, on
#                      this screen), the new password being tapped;
#   mensagem.png       a refusal's message box over the form.
#   tools/screenshots.sh [BUILD-DIR [OUT-DIR [WIDTHxHEIGHT [none|openbox [LANGUAGE]]]]]
# Defaults: build/release, docs/, 1024x768, no window manager, Portuguese.
set -euo pipefail
source "$(dirname "$0")/terminal-env.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-$root/docs}
size=${3:-1024x768}
wm=${4:-none}
lang=${5:-pt}
cli="$build/tools/controlesenha/controlesenha"
grab="$build/tools/xgrab/xgrab"

private_workdir shots
private_xvfb "$work" "$size"
[ "$wm" = openbox ] && private_wm "$work"
demo_terminal "$work" "$cli"
cp "$build/tools/alterar-senha/alterar-senha" "$work/host"
mkdir -p "$out"

tap() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.1; }
# Grabs the part of the screen that holds the given windows, with a margin.
grab_windows() {
  local file=$1 x0=100000 y0=100000 x1=0 y1=0 X Y WIDTH HEIGHT WINDOW SCREEN
  shift
  for w in "$@"; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$X" -lt "$x0" ] && x0=$X
    [ "$Y" -lt "$y0" ] && y0=$Y
    [ $((X + WIDTH)) -gt "$x1" ] && x1=$((X + WIDTH))
    [ $((Y + HEIGHT)) -gt "$y1" ] && y1=$((Y + HEIGHT))
  done
  x0=$((x0 > 8 ? x0 - 8 : 0)) y0=$((y0 > 8 ? y0 - 8 : 0))
  x1=$((x1 + 8 < ${size%x*} ? x1 + 8 : ${size%x*}))
  y1=$((y1 + 8 < ${size#*x} ? y1 + 8 : ${size#*x}))
  "$grab" 0 "$file" "$x0" "$y0" $((x1 - x0)) $((y1 - y0))
}

"$work/host" --lang "$lang" DEMO >/dev/null 2>&1 &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^(Alterar Senha|Change Password)$' | head -n 1)
sleep 0.3
# The current password, then the new one without a capital yet: the
# checklist shows what is met and what is not.
form_tap "$form" 295 132
xdotool type --delay 30 'Demo2024'
form_tap "$form" 295 168
xdotool type --delay 30 'novo20'
sleep 0.5
"$grab" "$form" "$out/alterar-senha.png"

# The keyboard opens holding the field; two digits tapped, Shift once.
form_tap "$form" 494 66
kbd=$(timeout 30 xdotool search --sync --name '^(Teclado|Keyboard)$' | head -n 1)
sleep 0.3
for key in 2 5 shift; do touch_key "$kbd" "$key"; done
sleep 0.5
grab_windows "$out/teclado.png" "$form" "$kbd"
touch_key "$kbd" cancel

# A confirmation that differs: the message box over the form.
sleep 0.3
xdotool type --delay 30 'x'
xdotool key ctrl+Return
box=$(find_box "$form")
sleep 0.5
grab_windows "$out/mensagem.png" "$form" "$box"
xdotool key Return
sleep 0.3
form_tap "$form" 44 257
wait "$host_pid" || true
host_pid=""
echo "screenshots ($size, $wm): $out/alterar-senha.png $out/teclado.png $out/mensagem.png"
