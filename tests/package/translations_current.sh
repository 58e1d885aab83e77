#!/usr/bin/env bash
# The English translation file is what lupdate makes of the sources today:
# a text added or changed without its translation, or one left behind,
# fails here. `cmake --build BUILD --target update_translations` brings the
# file up to date; then translate what it marks unfinished.
#   translations_current.sh LUPDATE SOURCE-DIR
set -euo pipefail
lupdate=$1 src=$2
[ -x "$lupdate" ] || { echo "translations: $lupdate is missing" >&2; exit 77; }
work=$(mktemp -d /tmp/controlesenha-ts.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
# check TS SOURCE-FOLDER... [-- LUPDATE-OPTION...]: one catalogue against
# what lupdate makes of its sources.
check() {
  local ts=$1
  shift
  cp "$ts" "$work/en.ts"
  (cd "$src" && "$lupdate" -silent -locations none -no-obsolete -source-language pt_BR \
    -target-language en "$@" -ts "$work/en.ts") >/dev/null 2>&1
  if ! diff -u "$ts" "$work/en.ts" >"$work/diff"; then
    echo "translations: $ts is not what lupdate makes of the sources:" >&2
    head -60 "$work/diff" >&2
    status=1
    return
  fi
  if grep -q 'type="unfinished"' "$ts"; then
    echo "translations: untranslated texts in $ts:" >&2
    grep -B1 'type="unfinished"' "$ts" | grep '<source>' >&2
    status=1
    return
  fi
  echo "translations: $(grep -c '<message>' "$ts") texts in $(basename "$ts"), all current and translated"
}
check "$src/package/translations/Pkg_rev00015_en.ts" dialog host package
check "$src/tools/controlesenha/translations/controlesenha_en.ts" \
  -tr-function-alias Q_DECLARE_TR_FUNCTIONS+=CS_TOOL_TEXTS tools/controlesenha
exit $status
