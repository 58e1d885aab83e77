# Sourced by the scripts that run the form outside a desktop session: the run
# command without a screen, the end-to-end tests, the screenshots and the
# start-up benchmarks.

# require_tools NAME TOOL...
# Exits with one line naming the first missing program, prefixed by NAME.
require_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (run tools/setup-deps.sh)" >&2; exit 1; }
  done
}

# private_workdir NAME
# Makes a temporary folder, left in `work`, and arranges that at exit the
# host program the caller started (its process id in `host_pid`) and the
# private Xvfb are stopped and the folder removed.
private_workdir() {
  work=$(mktemp -d "/tmp/controlesenha-$1.XXXXXX")
  host_pid=""
  trap private_cleanup EXIT
}
private_cleanup() {
  [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "${PRIVATE_WM_PID:-}" ] && kill "$PRIVATE_WM_PID" 2>/dev/null || true
  [ -n "${PRIVATE_XVFB_PID:-}" ] && kill "$PRIVATE_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

# private_xvfb WORKDIR [WIDTHxHEIGHT]
# Starts Xvfb (1024x768 unless told) on a display number it picks itself,
# waits for it, exports DISPLAY, QT_QPA_PLATFORM=xcb and a private
# XDG_RUNTIME_DIR under WORKDIR, and leaves the server's process id in
# PRIVATE_XVFB_PID for the caller's cleanup to stop. Returns non-zero, with
# Xvfb's output, when it fails.
private_xvfb() {
  local work=$1 size=${2:-1024x768}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  PRIVATE_XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
  private_runtime_dir "$work"
}

# private_wm WORKDIR
# Starts openbox, a light window manager, on the private display (with a
# configuration folder of its own under WORKDIR), waits until it manages the
# screen, and leaves its process id in PRIVATE_WM_PID for the cleanup.
private_wm() {
  local work=$1
  mkdir -p "$work/xdg"
  # The server must answer before the window manager connects: on a loaded
  # machine a fresh server can refuse the first connection.
  for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
  local attempt
  for attempt in 1 2 3; do
    XDG_CONFIG_HOME="$work/xdg" openbox --sm-disable >"$work/wm.log" 2>&1 &
    PRIVATE_WM_PID=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      # An openbox that gave up is started again.
      kill -0 "$PRIVATE_WM_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "openbox did not start (3 attempts):" >&2
  cat "$work/wm.log" >&2
  [ -s "$work/xvfb.log" ] && cat "$work/xvfb.log" >&2
  return 1
}

# private_runtime_dir WORKDIR: Qt wants a runtime folder of mode 0700.
private_runtime_dir() {
  export XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# demo_terminal WORKDIR CONTROLESENHA-PROGRAM
# A terminal of its own under WORKDIR: the demo store and the host
# configuration (exported for the programs started afterwards), and the
# terminal's parameter file in WORKDIR, beside the host programs the caller
# copies there.
demo_terminal() {
  local work=$1 cli=$2
  export CONTROLESENHA_CONFIG_DIR="$work/config" CONTROLESENHA_STORE="sqlite:$work/store.db"
  "$cli" init --demo >/dev/null
  "$cli" param-file --branch 001 --schema DEMO --out "$work/PARAMETROSQEL.CDS" >/dev/null
}

# Taps a point of the change-password form given in the units it was drawn
# in (537 wide), whatever scale the screen gave it.
form_tap() {
  local win=$1 x=$2 y=$3 width
  width=$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^WIDTH=//p')
  xdotool mousemove --window "$win" $(((x * width + 268) / 537)) $(((y * width + 268) / 537)) click 1
  sleep 0.1
}

# form_rect WINDOW X Y WIDTH HEIGHT
# A rectangle of the form given in design units, as pixels of the window it
# was drawn in ("X Y WIDTH HEIGHT"), for xgrab.
form_rect() {
  local win=$1 width
  shift
  width=$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^WIDTH=//p')
  echo $((($1 * width + 268) / 537)) $((($2 * width + 268) / 537)) \
    $((($3 * width + 268) / 537)) $((($4 * width + 268) / 537))
}

# find_box FORM: the id of the message box shown over FORM, once it is up;
# it carries the form's title, so the form itself is left out.
find_box() {
  local form=$1 w
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --name '^(Alterar Senha|Change Password)$' 2>/dev/null |
      grep -vx "$form" | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# touch_key WINDOW KEY
# Taps a key of the touch keyboard's window with the mouse. KEY is a key's
# character (a-z, 0-9) or one of shift, ok, cancel, backspace, space, comma,
# hyphen, dot, slash, backslash, underscore, cedilla. The keys' places follow
# the keyboard's two layouts (host/gpe00002/Gpe00002.cpp): fingertip keys
# when the window is 696 wide, compact keys otherwise.
touch_key() {
  local win=$1 key=$2 width key_size spacing margin header row col span=1
  width=$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^WIDTH=//p')
  if [ "$width" -eq 696 ]; then key_size=56 spacing=6 margin=10 header=40
  else key_size=44 spacing=4 margin=6 header=32; fi
  case $key in
    [1-9]) row=0 col=$((key - 1)) ;;
    0) row=0 col=9 ;;
    q) row=1 col=0 ;; w) row=1 col=1 ;; e) row=1 col=2 ;; r) row=1 col=3 ;; t) row=1 col=4 ;;
    y) row=1 col=5 ;; u) row=1 col=6 ;; i) row=1 col=7 ;; o) row=1 col=8 ;; p) row=1 col=9 ;;
    a) row=2 col=0 ;; s) row=2 col=1 ;; d) row=2 col=2 ;; f) row=2 col=3 ;; g) row=2 col=4 ;;
    h) row=2 col=5 ;; j) row=2 col=6 ;; k) row=2 col=7 ;; l) row=2 col=8 ;;
    shift) row=3 col=0 ;;
    z) row=3 col=1 ;; x) row=3 col=2 ;; c) row=3 col=3 ;; v) row=3 col=4 ;; b) row=3 col=5 ;;
    n) row=3 col=6 ;; m) row=3 col=7 ;;
    backspace) row=0 col=10 ;; hyphen) row=1 col=10 ;; cedilla) row=2 col=9 ;;
    underscore) row=2 col=10 ;; comma) row=3 col=8 ;; dot) row=3 col=9 ;; slash) row=3 col=10 ;;
    backslash) row=4 col=0 ;; space) row=4 col=1 span=6 ;;
    cancel) row=4 col=7 span=2 ;;
    ok) row=4 col=9 span=2 ;;
    *) echo "touch_key: no key '$key'" >&2; return 1 ;;
  esac
  local step=$((key_size + spacing))
  local x=$((margin + col * step + (span * key_size + (span - 1) * spacing) / 2))
  local y=$((margin + header + spacing + row * step + key_size / 2))
  xdotool mousemove --window "$win" "$x" "$y" click 1
  sleep 0.05
}
