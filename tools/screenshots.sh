#!/usr/bin/env bash
# Takes the screenshots in docs/ from the real windows: the form and the
# touch keyboard, on a private Xvfb, grabbed from the X server by xgrab.
#   tools/screenshots.sh [BUILD-DIR]     (default build/release)
set -euo pipefail
source "$(dirname "$0")/terminal-env.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
cli="$build/tools/controlesenha/controlesenha"
grab="$build/tools/xgrab/xgrab"

private_workdir shots

private_xvfb "$work"
demo_terminal "$work" "$cli"
cp "$build/tools/alterar-senha/alterar-senha" "$work/host"

"$work/host" DEMO >/dev/null 2>&1 &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1)
xdotool windowfocus --sync "$form" 2>/dev/null || true
xdotool type --delay 30 'Demo2024'
xdotool key Return
xdotool type --delay 30 'Novo'
sleep 0.5
mkdir -p "$root/docs"
"$grab" "$form" "$root/docs/alterar-senha.png"

xdotool key alt+t
kbd=$(timeout 30 xdotool search --sync --name '^Teclado$' | head -n 1)
for key in 'shift' 'n' 'o' 'v' 'o' '2' '0'; do
  case $key in
    shift) xdotool mousemove --window "$kbd" 37 272 click 1 ;;
    *) xdotool key --window "$kbd" "$key" ;;
  esac
  sleep 0.1
done
sleep 0.5
"$grab" "$kbd" "$root/docs/teclado.png"
echo "screenshots: docs/alterar-senha.png docs/teclado.png"
