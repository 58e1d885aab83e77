#!/usr/bin/env bash
# End to end on a real X server: a private Xvfb, with no window manager (as
# on a kiosk terminal) or under openbox; the host program (which loads the
# module) on the xcb platform; mouse clicks and keys from xdotool:
#  1. a tap on the current password's field, a wrong password typed;
#  2. a tap on the new password's field, the keyboard button, the new
#     password tapped on the touch keyboard (one-shot Shift), OK; the
#     keyboard opens on the screen, clear of the form;
#  3. the pointer moved off the form, the confirmation typed: keys reach the
#     form wherever the pointer is;
#  4. Ctrl+Enter: the refusal's box, closed by a tap; the store unchanged;
#  5. a tap on the current password's field, only that field corrected
#     (the pointer off the form again), the confirm button tapped;
# then the store is checked.
#   e2e_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM [none|openbox]
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1
cli_bin=$2
wm=${3:-none}

tools=(Xvfb xdotool xprop sqlite3 md5sum)
[ "$wm" = openbox ] && tools+=(openbox)
require_tools e2e "${tools[@]}"

private_workdir e2e
fail() {
  echo "e2e ($wm): $*" >&2
  [ -s "$work/host.err" ] && head -c 4000 "$work/host.err" >&2
  exit 1
}

# A display of its own, and the window manager if asked for.
private_xvfb "$work"
[ "$wm" = openbox ] && private_wm "$work"

# The demo store and the terminal's parameter file beside the host program.
demo_terminal "$work" "$cli_bin"
cp "$host_bin" "$work/host"
store_row() {
  sqlite3 "$work/store.db" "SELECT CDSENHOPER || '|' || IDSTATUSENHA || '|' || \
    (SELECT COUNT(*) FROM CONTROLSENHA WHERE CDOPERADOR = 'DEMO') FROM OPERADOR WHERE CDOPERADOR = 'DEMO'"
}
before=$(store_row)
history_before=${before##*|}

# Under AddressSanitizer: libxkbcommon-x11 strndup()s X replies that carry no
# terminating NUL, which is correct use of strndup but trips strict string
# checks; the rest of the sanitizer settings stay.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
QT_QPA_PLATFORM=xcb "$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
form=$(timeout 30 xdotool search --sync --name '^Alterar Senha$' | head -n 1 || true)
[ -n "$form" ] || fail "the form did not appear"
sleep 0.3

# A tap at a point of a window (its own coordinates).
tap() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.1; }
# The pointer well away from the form (the form is centred on the screen).
pointer_away() { xdotool mousemove 3 3; sleep 0.1; }
geometry() { xdotool getwindowgeometry --shell "$1"; }
# Waits until a window is gone.
gone() {
  for _ in $(seq 100); do
    xdotool search --name "$2" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "the window $2 stayed open"
}
# The form's fields and buttons, as the form definition places them.
current_field=(295 132); new_field=(295 168); keyboard_button=(494 66); confirm_button=(494 257)

# 1. The current password, wrong.
form_tap "$form" "${current_field[@]}"
xdotool type --delay 30 'Demo2023'

# 2. The new password on the touch keyboard.
form_tap "$form" "${new_field[@]}"
form_tap "$form" "${keyboard_button[@]}"
kbd=$(timeout 30 xdotool search --sync --name '^Teclado$' | head -n 1 || true)
[ -n "$kbd" ] || fail "the keyboard did not appear"
sleep 0.3
# A window manager carries out moves on its own time: the places are read
# again for a while before they count as wrong.
clear_of_form() {
  eval "$(geometry "$kbd" | sed 's/^/K/')"
  eval "$(geometry "$form" | sed 's/^/F/')"
  [ "$KX" -ge 0 ] && [ "$KY" -ge 0 ] && [ $((KX + KWIDTH)) -le 1024 ] && [ $((KY + KHEIGHT)) -le 768 ] &&
    { [ "$KY" -ge $((FY + FHEIGHT)) ] || [ $((KY + KHEIGHT)) -le "$FY" ] ||
      [ "$KX" -ge $((FX + FWIDTH)) ] || [ $((KX + KWIDTH)) -le "$FX" ]; }
}
placed=no
for _ in $(seq 30); do clear_of_form && { placed=yes; break; }; sleep 0.1; done
if [ "$placed" = no ]; then
  xwininfo -root -tree 2>/dev/null | grep -E 'Alterar|Teclado|^ *[0-9]+ child' >&2 || true
  fail "the keyboard is off the screen or covers the form: keyboard $KX,$KY ${KWIDTH}x${KHEIGHT}, form $FX,$FY ${FWIDTH}x${FHEIGHT}"
fi
for key in shift n o v x 2 0 2 5 ok; do touch_key "$kbd" "$key"; done
gone "$kbd" '^Teclado$'

# 3. The confirmation by keys, the pointer off the form.
pointer_away
xdotool type --delay 30 'Novx2025'

# 4. Confirmed: refused for the current password; the box closed by a tap.
xdotool key ctrl+Return
box=$(find_box "$form" || true)
[ -n "$box" ] || fail "no message for the wrong current password"
[ "$(store_row)" = "$before" ] || fail "the store changed on a refusal: $(store_row)"
sleep 0.3
eval "$(geometry "$box" | sed 's/^/B/')"
tap "$box" $((BWIDTH / 2)) $((BHEIGHT / 2))
gone "$box" '^Alterar Senha$'
kill -0 "$host_pid" 2>/dev/null || fail "the form closed after a refusal"

# 5. Twenty messages in a row, each over the form as the X server places
# both (an empty current password: asked for again, never counted).
form_tap "$form" "${current_field[@]}"
pointer_away
for _ in 1 2 3 4 5 6 7 8; do xdotool key BackSpace; done
over_form() {
  eval "$(geometry "$box" | sed 's/^/B/')"
  eval "$(geometry "$form" | sed 's/^/F/')"
  local cx=$((BX + BWIDTH / 2)) cy=$((BY + BHEIGHT / 2))
  [ "$cx" -ge "$FX" ] && [ "$cx" -le $((FX + FWIDTH)) ] &&
    [ "$cy" -ge "$FY" ] && [ "$cy" -le $((FY + FHEIGHT)) ]
}
for n in $(seq 20); do
  xdotool key ctrl+Return
  box=$(find_box "$form" || true)
  [ -n "$box" ] || fail "message $n did not appear"
  placed=no
  for _ in $(seq 30); do over_form && { placed=yes; break; }; sleep 0.1; done
  [ "$placed" = yes ] ||
    fail "message $n is not over the form: box $BX,$BY ${BWIDTH}x${BHEIGHT}, form $FX,$FY ${FWIDTH}x${FHEIGHT}"
  tap "$box" $((BWIDTH / 2)) $((BHEIGHT / 2))
  gone "$box" '^Alterar Senha$'
done
[ "$(store_row)" = "$before" ] || fail "the store changed on an empty password: $(store_row)"

# 6. Only the current password corrected, then the confirm button.
form_tap "$form" "${current_field[@]}"
pointer_away
xdotool type --delay 30 'Demo2024'
form_tap "$form" "${confirm_button[@]}"

# The form closes by itself when the change is stored.
status=0
for _ in $(seq 300); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host_pid" 2>/dev/null && fail "the form is still open"
wait "$host_pid" || status=$?
host_pid=""
out=$(cat "$work/host.out")
[ "$status" -eq 0 ] && [ "$out" = "password changed" ] || fail "host exited $status with '$out'"

# The store: the web digest of the new password, one more history row, and
# the new password is the current one now (the confirmation check is reached).
web=$(sqlite3 "$work/store.db" "SELECT CDSENHAOPERWEB FROM OPERADOR WHERE CDOPERADOR = 'DEMO'")
expected=$(printf '%s' 'Novx2025' | md5sum | cut -d' ' -f1)
[ "$web" = "$expected" ] || fail "web digest '$web', expected '$expected'"
after=$(store_row)
[ "${after##*|}" -eq $((history_before + 1)) ] || fail "history rows $history_before -> ${after##*|}"
check=$(printf 'Novx2025\nA\nB\n' | "$cli_bin" change DEMO || true)
case "$check" in
  Confirma*) ;;
  *) fail "the new password is not the current one: '$check'" ;;
esac
echo "e2e ($wm): refused, 20 messages over the form, one field corrected by taps, changed through the real window; store checked"
