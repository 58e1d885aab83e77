#!/usr/bin/env bash
# Builds and runs every test: the debug build and the AddressSanitizer /
# UndefinedBehaviorSanitizer build, both against SQLite and a private
# PostgreSQL server that lives only as long as this script.
#   tools/run-tests.sh            everything
#   tools/run-tests.sh --debug    the debug build only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/tools/setup-deps.sh"

presets=(debug asan)
[ "${1:-}" = "--debug" ] && presets=(debug)

jobs=$(nproc)
for p in "${presets[@]}"; do
  echo "== build: $p"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
done

# Sanitizer settings for the asan build; Qt's own one-off allocations are not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for p in "${presets[@]}"; do
  echo "== test: $p"
  "$root/tools/with-postgres.sh" ctest --preset "$p" -j "$jobs" --timeout 900 || status=1
done
exit $status
