#!/usr/bin/env bash
# The states of the form a cashier meets, on the real window of a private
# Xvfb (no window manager, or openbox), driven by xdotool and read back from
# the X server (xgrab) and from the store (sqlite3):
#  1. an empty current password confirmed, three times: a box each time,
#     nothing in the store, the notice line as it was;
#  2. a wrong current password: a box, then the notice line trades the
#     expiry notice for the attempts left;
#  3. a good change: its box goes by itself after about 1.5 s, then the form,
#     and the host says the password changed;
#  4. two wrong attempts through the tool, then a wrong one in the form: the
#     wrong password's box, then the block's box while the form is still up;
#     the host says nothing changed and the store has the operator blocked;
#  5. the blocked operator's form: the notice says so; taps on the fields,
#     keys, the check mark, Ctrl+Enter, the keyboard button, Alt+T, Esc and
#     Alt+F4 bring no box, no keyboard and nothing into the store, and leave
#     it open; its exit button closes it.
# Screenshots of each state are left in OUT-DIR for a look.
#   states_xvfb.sh HOST-PROGRAM CONTROLESENHA-PROGRAM XGRAB OUT-DIR [none|openbox]
set -euo pipefail
source "$(dirname "$0")/../../tools/terminal-env.sh"
host_bin=$1 cli_bin=$2 grab=$3 out=$4 wm=${5:-none}

tools=(Xvfb xdotool sqlite3)
[ "$wm" = openbox ] && tools+=(openbox)
require_tools states "${tools[@]}"

private_workdir states
mkdir -p "$out"
rm -f "$out"/states-*-"$wm".png
fail() {
  echo "states ($wm): $*" >&2
  "$grab" 0 "$out/states-failed-$wm.png" 2>/dev/null || true
  [ -s "$work/host.err" ] && head -c 4000 "$work/host.err" >&2
  exit 1
}
private_xvfb "$work"
[ "$wm" = openbox ] && private_wm "$work"
demo_terminal "$work" "$cli_bin"
cp "$host_bin" "$work/host"

# The demo operator's events in the trail, of one kind or of all.
events() {
  sqlite3 "$work/store.db" \
    "SELECT COUNT(*) FROM EVENTOSENHA WHERE CDOPERADOR = 'DEMO'${1:+ AND TPEVENTO = '$1'}"
}
password_status() { sqlite3 "$work/store.db" "SELECT IDSTATUSENHA FROM OPERADOR WHERE CDOPERADOR = 'DEMO'"; }
now_ms() { date +%s%3N; }
shot() { "$grab" 0 "$out/states-$1-$wm.png"; }

[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
# Opens the form for DEMO; leaves its window in `form` and its notice line's
# rectangle, in the window's pixels, in `notice`.
open_form() {
  "$work/host" DEMO >"$work/host.out" 2>"$work/host.err" &
  host_pid=$!
  form=$(timeout 30 xdotool search --sync --onlyvisible --name '^Alterar Senha$' | head -n 1 || true)
  [ -n "$form" ] || fail "the form did not appear"
  sleep 0.3
  read -r -a notice <<<"$(form_rect "$form" 85 224 368 17)"
}
# Waits for the host to end (or fails with $1); leaves its exit status in
# host_status and what it printed in host_said.
host_ends() {
  for _ in $(seq 100); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$host_pid" 2>/dev/null && fail "$1"
  host_status=0
  wait "$host_pid" || host_status=$?
  host_pid=""
  host_said=$(cat "$work/host.out")
}
tap() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.1; }
pointer_away() { xdotool mousemove 3 3; sleep 0.1; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
# The message box over the form, in `box`, or a failure saying what was awaited.
box_up() {
  box=$(find_box "$form" || true)
  [ -n "$box" ] || fail "$1"
  sleep 0.3
}
box_look() { "$grab" --hash "$box" 0 0 -1 -1; }
box_gone() {
  for _ in $(seq "${1:-100}"); do
    visible '^Alterar Senha$' | grep -qx "$box" || return 0
    sleep 0.05
  done
  return 1
}
tap_box() {
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/B/')"
  tap "$box" $((BWIDTH / 2)) $((BHEIGHT / 2))
  box_gone || fail "a tap did not close the box"
}
# A second after an action: no box, no keyboard, the form still open.
nothing_came() {
  sleep 1
  [ -z "$(visible '^(Alterar Senha|Change Password)$' | grep -vx "$form" || true)" ] ||
    fail "$1 brought up a box"
  [ -z "$(visible '^Teclado$' || true)" ] || fail "$1 opened the keyboard"
  kill -0 "$host_pid" 2>/dev/null || fail "$1 closed the form"
}
strip_look() { "$grab" --hash "$form" "${notice[@]}"; }
# Pixels of the notice line in its text colour: none when the line is hidden.
strip_ink() { "$grab" --count aa3c14 "$form" "${notice[@]}"; }
# Waits a few seconds for the notice line to look other than $1.
strip_changes() {
  for _ in $(seq 20); do
    [ "$(strip_look)" != "$1" ] && return 0
    sleep 0.25
  done
  return 1
}

# The demo password expires in 3 days: the form opens saying so.
open_form
[ "$(strip_ink)" -gt 0 ] || fail "the form opened with no notice (the demo password expires in 3 days)"
expiry=$(strip_look)
shot 1-opened
events_before=$(events)

# 1. An empty current password, confirmed by each way there is.
form_tap "$form" 295 132
for how in ctrl+Return check-mark ctrl+Return; do
  if [ "$how" = check-mark ]; then form_tap "$form" 494 257; else pointer_away; xdotool key "$how"; fi
  box_up "no box for an empty current password ($how)"
  [ -e "$out/states-2-empty-$wm.png" ] || shot 2-empty
  tap_box
  [ "$(events)" -eq "$events_before" ] || fail "an empty password ($how) reached the store: $(events) events"
  [ "$(strip_look)" = "$expiry" ] || fail "the notice line changed on an empty password ($how)"
done

# 2. A wrong current password: counted, then the attempts left shown; the
# warning box comes only one attempt before the limit, not now.
form_tap "$form" 295 132
pointer_away
xdotool type --delay 30 'Errada99'
xdotool key ctrl+Return
box_up "no box for a wrong current password"
shot 3-wrong
tap_box
[ "$(events wrong-password)" -eq 1 ] || fail "$(events wrong-password) wrong-password events after one"
strip_changes "$expiry" || fail "the notice line still shows the expiry after a wrong password"
[ "$(strip_ink)" -gt 0 ] || fail "the notice line is empty after a wrong password"
nothing_came "the first wrong password"
shot 4-attempts-left

# 3. The right password and a new one: the box goes by itself, then the form.
form_tap "$form" 295 132
pointer_away
for _ in $(seq 8); do xdotool key BackSpace; done
xdotool type --delay 30 'Demo2024'
form_tap "$form" 295 168
pointer_away
xdotool type --delay 30 'Novx2026'
form_tap "$form" 295 204
pointer_away
xdotool type --delay 30 'Novx2026'
form_tap "$form" 494 257
pointer_away
box=$(find_box "$form" || true)
[ -n "$box" ] || fail "no box for the change"
seen=$(now_ms)
shot 5-changed
box_gone 160 || fail "the change's box stayed up 8 s without a tap"
went=$(($(now_ms) - seen))
[ "$went" -ge 800 ] && [ "$went" -le 4000 ] || fail "the change's box went after $went ms, not about 1500"
host_ends "the form stayed open after the change"
[ "$host_status" -eq 0 ] && [ "$host_said" = "password changed" ] ||
  fail "after the change the host exited $host_status with '$host_said'"

# 4. Two wrong attempts elsewhere (the tool), the third in the form blocks.
for n in 1 2; do
  st=0
  printf 'Errada99\nNovx2027\nNovx2027\n' | "$cli_bin" change DEMO >"$work/change.out" 2>&1 || st=$?
  [ "$st" -eq 1 ] || fail "the tool's wrong attempt $n exited $st: $(cat "$work/change.out")"
done
"$cli_bin" status DEMO | grep -q '"attemptsLeft":1' || fail "not one attempt left: $("$cli_bin" status DEMO)"
open_form
form_tap "$form" 295 132
pointer_away
xdotool type --delay 30 'Errada99'
xdotool key ctrl+Return
box_up "no box for the wrong password that blocks"
wrong_look=$(box_look)
shot 6-blocking-wrong
tap_box
box_up "the block was not announced after the wrong password's box"
[ "$(box_look)" != "$wrong_look" ] || fail "the second box looks like the first"
visible '^Alterar Senha$' | grep -qx "$form" || fail "the form closed before the block was announced"
shot 7-blocked-box
tap_box
host_ends "the form stayed open after the block"
[ "$host_status" -eq 1 ] && [ "$host_said" = "password not changed" ] ||
  fail "after the block the host exited $host_status with '$host_said'"
[ "$(password_status)" = I ] || fail "the store has status '$(password_status)', not blocked"
[ "$(events blocked)" -eq 1 ] || fail "$(events blocked) blocked events"

# 5. The blocked operator's form: nothing but the exit does anything.
open_form
[ "$(strip_ink)" -gt 0 ] || fail "the blocked operator's form opened with no notice"
[ "$(strip_look)" != "$expiry" ] || fail "the blocked operator's form shows the expiry notice"
shot 8-blocked-form
events_before=$(events)
read -r -a fields <<<"$(form_rect "$form" 142 115 307 106)"
for action in tap-current tap-new tap-confirmation keys check-mark ctrl+Return \
  keyboard-button alt+t Escape alt+F4; do
  case $action in
    tap-current) form_tap "$form" 295 132 ;;
    tap-new) form_tap "$form" 295 168 ;;
    tap-confirmation) form_tap "$form" 295 204 ;;
    keys)
      pointer_away
      typed_into=$("$grab" --hash "$form" "${fields[@]}")
      xdotool type --delay 30 'Demo2024'
      ;;
    check-mark) form_tap "$form" 494 257 ;;
    keyboard-button) form_tap "$form" 494 66 ;;
    *) pointer_away; xdotool key "$action" ;;
  esac
  nothing_came "$action on the blocked form"
  if [ "$action" = keys ] && [ "$("$grab" --hash "$form" "${fields[@]}")" != "$typed_into" ]; then
    fail "keys typed into a blocked operator's field"
  fi
  [ "$(events)" -eq "$events_before" ] || fail "$action on the blocked form wrote to the store"
done
shot 9-blocked-after
form_tap "$form" 44 257
host_ends "the exit button did not close the blocked operator's form"
[ "$host_status" -eq 1 ] && [ "$host_said" = "password not changed" ] ||
  fail "after the exit the host exited $host_status with '$host_said'"
[ "$(events)" -eq "$events_before" ] && [ "$(password_status)" = I ] || fail "the exit changed the store"
echo "states ($wm): empty x3, attempts left shown, change box gone in $went ms, block announced, blocked form inert; pictures in $out"
