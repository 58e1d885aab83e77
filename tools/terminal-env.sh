# Sourced by the scripts that run the form outside a desktop session: the run
# command without a screen, the end-to-end tests, the screenshots and the
# start-up benchmarks.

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
  [ -n "${PRIVATE_XVFB_PID:-}" ] && kill "$PRIVATE_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

# private_xvfb WORKDIR
# Starts Xvfb on a display number it picks itself, waits for it, exports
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
  private_runtime_dir "$work"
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
