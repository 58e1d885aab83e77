# Sourced by the scripts that need a private X display (the run command
# without a screen, the end-to-end tests, the screenshots).
#
#   private_xvfb WORKDIR
# starts Xvfb on a display number it picks itself, waits for it, exports
# DISPLAY, QT_QPA_PLATFORM=xcb and a private XDG_RUNTIME_DIR under WORKDIR,
# and leaves the server's process id in PRIVATE_XVFB_PID for the caller's
# cleanup to stop. Returns non-zero, with Xvfb's output, when it fails.
private_xvfb() {
  local work=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  PRIVATE_XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}
