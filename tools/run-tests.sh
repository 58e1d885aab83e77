#!/usr/bin/env bash
# Builds and runs every test, as CI does (.ci/run): the sources' format; the
# debug, AddressSanitizer / UndefinedBehaviorSanitizer and release builds and
# their tests, against SQLite and a private PostgreSQL server that lives
# only as long as the tests; the Debian package made from the release build,
# installed into a clean Debian 12 root and run there; and each fuzz target
# for a bounded time. Each step's time and the skipped tests are listed at
# the end.
#   tools/run-tests.sh                    everything
#   tools/run-tests.sh --debug            the debug build and its tests only
#   tools/run-tests.sh --only STEP,...    some steps: format, debug, asan,
#                                         release, package, fuzz
# FUZZ_SECONDS (default 60) bounds each fuzz target's run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

steps=(format debug asan release package fuzz)
case "${1:-}" in
  "") ;;
  --debug) steps=(debug) ;;
  --only) IFS=, read -r -a steps <<<"${2:?--only needs a list of steps}" ;;
  *) echo "run-tests: unknown option $1 (--debug or --only STEP,...)" >&2; exit 2 ;;
esac
wants() { [[ " ${steps[*]} " == *" $1 "* ]]; }

"$root/tools/setup-deps.sh"

ci=$root/build/ci
mkdir -p "$ci"
jobs=$(nproc)
status=0
times=()
started=$SECONDS
# timed NAME COMMAND...: runs a step, notes its time and whether it failed,
# and goes on with the next step either way.
timed() {
  local name=$1 t0=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=$?
  local took=$((SECONDS - t0))
  times+=("$(printf '%-16s %4d:%02d  %s' "$name" $((took / 60)) $((took % 60)) \
    "$([ "$rc" -eq 0 ] && echo ok || echo "FAILED ($rc)")")")
  [ "$rc" -eq 0 ] || status=1
  return "$rc"
}

# clang-format in check mode over every tracked C and C++ source.
format_check() {
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null ||
    find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print)
  [ ${#files[@]} -gt 0 ] || { echo "format: no sources found" >&2; return 1; }
  clang-format --dry-run --Werror "${files[@]}"
}

# (Steps run where set -e does not reach: each says how it failed.)
build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

# Sanitizer settings for the asan build and the fuzz targets; Qt's own
# one-off allocations are not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The tests of a preset, their output kept for the list of skipped ones.
run_ctest() {
  "$root/tools/with-postgres.sh" ctest --preset "$1" -j "$jobs" --timeout 900 2>&1 |
    tee "$ci/ctest-$1.log"
}

# The .deb from the release build's install rules, then installed and run in
# a clean Debian 12 root (kept under build/ci so a second run is quick).
# The release build is the one the README's run command makes.
package() {
  rm -rf "$ci/package"
  (cd "$root/build/release" && cpack -G DEB -B "$ci/package" >"$ci/cpack.log" 2>&1) ||
    { cat "$ci/cpack.log" >&2; return 1; }
  local deb
  deb=$(ls "$ci"/package/*.deb)
  "$root/tests/package/installed_debian12.sh" "$deb" "$ci/debian12"
}

# Each libFuzzer target for a bounded time, from its corpus; what it finds
# new stays under build/ci, the corpus in the sources is only read.
fuzz() {
  local seconds=${FUZZ_SECONDS:-60} rc=0 name target corpus extra
  for name in packet picture; do
    target=$(find "$root/build/fuzz/tests/fuzz" -type f -name "${name}_fuzz" | head -n 1)
    [ -x "$target" ] || { echo "fuzz: ${name}_fuzz was not built" >&2; return 1; }
    corpus=$ci/fuzz/$name
    mkdir -p "$corpus"
    extra=()
    [ -f "$root/tests/fuzz/$name.dict" ] && extra+=("-dict=$root/tests/fuzz/$name.dict")
    echo "-- ${name}_fuzz for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${extra[@]}" -artifact_prefix="$ci/fuzz/$name-" "$corpus" "$root/tests/data/fuzz/$name" \
      >"$ci/fuzz-$name.log" 2>&1 || { tail -n 40 "$ci/fuzz-$name.log" >&2; rc=1; continue; }
    grep -E '^stat::number_of_executed_units|^Done' "$ci/fuzz-$name.log" || true
  done
  return "$rc"
}

if wants format; then timed format format_check || true; fi
tested=()
for p in debug asan release; do
  wants "$p" || continue
  timed "build $p" build "$p" && tested+=("$p")
done
for p in "${tested[@]}"; do
  timed "test $p" run_ctest "$p" || true
done
if wants package; then
  if [[ " ${tested[*]} " == *" release "* ]] || [ -f build/release/CMakeCache.txt ]; then
    timed package package || true
  else
    echo "== package: needs the release build (add the release step)" >&2
    status=1
  fi
fi
if wants fuzz; then
  timed "build fuzz" build fuzz && timed fuzz fuzz || true
fi

echo "== skipped tests"
for p in "${tested[@]}"; do
  skipped=$(grep -E '\((Skipped|Not Run|Disabled)\)' "$ci/ctest-$p.log" || true)
  if [ -n "$skipped" ]; then
    echo "-- $p:"
    echo "$skipped"
  else
    echo "-- $p: none"
  fi
done
echo "== times"
printf '%s\n' "${times[@]}"
total=$((SECONDS - started))
printf '%-16s %4d:%02d\n' total $((total / 60)) $((total % 60))
exit $status
