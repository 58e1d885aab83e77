#!/usr/bin/env bash
# Start-up of the change-password dialog through the loadable module against
# the same dialog built into the program (bench/form_startup): whole-process
# time to the first paint and close, and peak memory; and, in the module's
# host, the time from the start of the load to Initialize returning.
#   bench/module_startup.sh [BUILD_DIR] [RUNS]   (default build/release, 15 runs)
# Nothing is built, and nothing is written outside a temporary folder.
set -euo pipefail
source "$(dirname "$0")/../tools/terminal-env.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-15}
for f in bench/module_startup/bench_module_startup bench/form_startup/bench_form_startup \
  bench/form_startup/form_startup_runner tools/controlesenha/controlesenha; do
  [ -x "$build/$f" ] || { echo "module_startup: $build/$f is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/controlesenha-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
private_runtime_dir "$work"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Both programs read the parameter file beside them, as a host would.
demo_terminal "$work" "$build/tools/controlesenha/controlesenha"
cp "$build/bench/module_startup/bench_module_startup" "$work/module"
cp "$build/bench/form_startup/bench_form_startup" "$work/form"
echo "platform: $QT_QPA_PLATFORM, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== load plus one dialog opened and closed: module against the dialog built in"
"$build/bench/form_startup/form_startup_runner" --runs "$runs" --goal-time 1.1 \
  --goal-memory 1.1 "module=$work/module" "built-in=$work/form"

echo "== load to Initialize returning, in the host ($runs processes)"
for _ in $(seq "$runs"); do "$work/module" --load-only; done |
  sed -n 's/^load to Initialize: \([0-9.]*\) ms$/\1/p' | sort -n |
  awk '{ v[NR] = $1 } END { printf "median %.2f ms, min %.2f ms, max %.2f ms\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
