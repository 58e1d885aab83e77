#!/usr/bin/env bash
# Start-up benchmark of the change-password form: whole-process time from
# start to the form's first paint and close, and peak memory, against a bare
# Qt program showing a frameless dialog of the same size and widget count
# after doing the form's store work through SQLite's C interface.
# Both run alternately, on the same platform, from one runner.
#   bench/form_startup.sh [BUILD_DIR] [RUNS]     (default build/release, 15 runs)
# Nothing is built, and nothing is written outside a temporary folder.
set -euo pipefail
source "$(dirname "$0")/../tools/terminal-env.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-15}
for f in bench/form_startup/bench_form_startup bench/form_startup/bench_bare_dialog \
  bench/form_startup/form_startup_runner tools/controlesenha/controlesenha; do
  [ -x "$build/$f" ] || { echo "form_startup: $build/$f is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/controlesenha-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
private_runtime_dir "$work"
# Two screens the offscreen platform is told to be (100 dpi, as it reports):
# 800x600, where the form keeps its design size, and 1024x768, where it is
# drawn at 1.25; the bare dialog is drawn at the same size on each.
screen_config() {
  printf '{"screens": [{"name": "bench", "x": 0, "y": 0, "width": %s, "height": %s, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}\n' \
    "$1" "$2" >"$work/screen-$1x$2.json"
  echo "offscreen:configfile=$work/screen-$1x$2.json"
}
# The form's program reads the parameter file beside it, as a host would.
demo_terminal "$work" "$build/tools/controlesenha/controlesenha"
cp "$build/bench/form_startup/bench_form_startup" "$work/form"
cp "$build/bench/form_startup/bench_bare_dialog" "$work/bare"
status=0
for screen in 800x600:1 1024x768:1.25; do
  size=${screen%:*} scale=${screen#*:}
  if [ -n "${QT_QPA_PLATFORM:-}" ]; then
    platform=$QT_QPA_PLATFORM
  else
    platform=$(screen_config "${size%x*}" "${size#*x}")
  fi
  echo "screen $size (form at ${scale}x), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  QT_QPA_PLATFORM=$platform "$build/bench/form_startup/form_startup_runner" --runs "$runs" \
    --goal-time 1.1 --goal-memory 1.1 "form=$work/form" \
    "bare=$work/bare $scale $work/store.db $work/config/site.key $work/PARAMETROSQEL.CDS" ||
    status=1
  [ -n "${QT_QPA_PLATFORM:-}" ] && break
done
exit $status
