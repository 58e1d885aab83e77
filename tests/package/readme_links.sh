#!/usr/bin/env bash
# Every link and picture of an installed README that names a file (not a
# web address, not an anchor) leads to a file of the installed tree.
#   readme_links.sh INSTALLED-README
set -euo pipefail
readme=$1
[ -f "$readme" ] || { echo "readme links: $readme is not installed" >&2; exit 1; }
dir=$(dirname "$readme")
missing=0
while IFS= read -r target; do
  target=${target%%#*}
  [ -n "$target" ] || continue
  case "$target" in http://* | https://* | mailto:*) continue ;; esac
  [ -e "$dir/$target" ] || { echo "readme links: $target is not installed beside the README" >&2; missing=1; }
done < <(grep -o '](\([^)]*\))' "$readme" | sed 's/^](\(.*\))$/\1/')
[ "$missing" -eq 0 ]
