#!/usr/bin/env bash
# A terminal on the embedded store never loads libpq (nor the libraries it
# pulls in), nor Qt Sql (the ODBC store's module); one on a PostgreSQL store
# loads libpq when it opens the store.
#   libpq_on_demand.sh CONTROLESENHA-PROGRAM
set -euo pipefail
tool=$1
work=$(mktemp -d /tmp/controlesenha-libpq.XXXXXX)
trap 'rm -rf "$work"' EXIT
export CONTROLESENHA_CONFIG_DIR=$work/config

# True when the command, whatever its exit status, loaded libpq.
loads_libpq() {
  rm -f "$work"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" >/dev/null 2>&1 || true
  grep -q 'libpq\.so' "$work"/ld.*
}
# The same for Qt Sql, after a run of loads_libpq.
loaded_qt_sql() { grep -q 'libQt6Sql\.so' "$work"/ld.*; }

"$tool" --store "sqlite:$work/store.db" init --demo >/dev/null
for command in "lookup DEMO" "history DEMO" "policy"; do
  # shellcheck disable=SC2086
  if loads_libpq "$tool" --store "sqlite:$work/store.db" $command; then
    echo "libpq_on_demand: '$command' on an SQLite store loaded libpq" >&2
    exit 1
  fi
  if loaded_qt_sql; then
    echo "libpq_on_demand: '$command' on an SQLite store loaded Qt Sql" >&2
    exit 1
  fi
done
if [ -z "${CONTROLESENHA_TEST_PG:-}" ]; then
  # 77: CTest counts the test as skipped, not passed, when half of it did not run.
  if [ "${CONTROLESENHA_TEST_NO_PG:-}" = 1 ]; then echo "skipped: CONTROLESENHA_TEST_NO_PG=1"; exit 77; fi
  echo "libpq_on_demand: no PostgreSQL server; run the tests through tools/with-postgres.sh" >&2
  exit 1
fi
# The server's own database has no password tables: the command fails after connecting.
if ! loads_libpq "$tool" --store "$CONTROLESENHA_TEST_PG" policy; then
  echo "libpq_on_demand: a PostgreSQL store was opened without libpq?" >&2
  exit 1
fi
