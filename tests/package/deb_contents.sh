#!/usr/bin/env bash
# Builds the Debian package from the install rules of a build folder and
# checks it: the files a terminal needs are in it, in the usual places, and
# the installed programs find the installed libraries (run paths).
#   deb_contents.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/controlesenha-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  echo "deb: cpack failed" >&2; cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/list"

missing=0
for f in \
  /usr/bin/alterar-senha \
  /usr/bin/controlesenha \
  /usr/lib/controlesenha/Pkg_rev00015.so \
  /usr/lib/controlesenha/_dll.so \
  /usr/lib/controlesenha/libcontrolesenha_store.so \
  /usr/lib/controlesenha/libcontrolesenha_store_odbc.so \
  /usr/lib/controlesenha/libcontrolesenha_ui.so \
  /usr/lib/controlesenha/Pkg_Gpe00002.so \
  /usr/share/controlesenha/translations/Pkg_rev00015.so.en.qm \
  /usr/share/controlesenha/schema/sqlite.sql \
  /usr/share/controlesenha/schema/postgresql.sql \
  /usr/include/controlesenha/Pkg_rev00015.h \
  /usr/share/man/man1/controlesenha.1 \
  /usr/share/bash-completion/completions/controlesenha \
  /usr/share/doc/controlesenha/README.md; do
  grep -qxF "$f" "$work/list" || { echo "deb: $f is missing" >&2; missing=1; }
done
# Nothing of the build's own: no tests, benchmarks or helper programs.
if grep -E 'test_|bench|xgrab|change_worker|example-host|\.a$' "$work/list" >&2; then
  echo "deb: holds files that are not for terminals" >&2; missing=1
fi
[ "$missing" -eq 0 ] || exit 1

depends=$(dpkg-deb -f "$deb" Depends)
for d in libssl3 libsqlite3-0 libqt6svg6 libqt6widgets6; do
  case "$depends" in *"$d"*) ;; *) echo "deb: Depends lacks $d: $depends" >&2; exit 1 ;; esac
done
# libpq is loaded when a PostgreSQL store is opened: a terminal on one needs it.
case "$depends, $(dpkg-deb -f "$deb" Recommends)" in
  *libpq5*) ;;
  *) echo "deb: neither Depends nor Recommends names libpq5" >&2; exit 1 ;;
esac

# Unpacked anywhere, the programs and the module find their libraries.
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/alterar-senha usr/bin/controlesenha usr/lib/controlesenha/Pkg_rev00015.so; do
  if ldd "$work/root/$f" | grep -q 'not found'; then
    echo "deb: $f: a library is not found" >&2; ldd "$work/root/$f" >&2; exit 1
  fi
done
# The README's links and pictures lead to installed files.
"$(dirname "$0")/readme_links.sh" "$work/root/usr/share/doc/controlesenha/README.md"
# The host program's run path leads to the module.
runpath=$(readelf -d "$work/root/usr/bin/alterar-senha" | sed -n 's/.*RUNPATH.*\[\(.*\)\]/\1/p')
[ -f "${runpath/\$ORIGIN/$work/root/usr/bin}/Pkg_rev00015.so" ] || {
  echo "deb: alterar-senha's run path '$runpath' does not lead to the module" >&2; exit 1; }
CONTROLESENHA_CONFIG_DIR="$work/config" \
  "$work/root/usr/bin/controlesenha" --store "sqlite:$work/store.db" init >/dev/null
echo "deb: $(basename "$deb"): $(wc -l <"$work/list") entries, depends on $depends"
