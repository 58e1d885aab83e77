#!/usr/bin/env bash
# Fails when a file includes a header of a floor above its own.
#   check_includes.sh SOURCE-DIR
# The floors, from the bottom: store, host, host/ui and the keyboard
# (host/gpe00002), service (on host and store), dialog/logic, dialog,
# package. tools, tests, bench and examples stand beside them.
set -euo pipefail
cd "$1"

# FOLDER (without the folders listed after it) : the prefixes it may include.
rules=(
  "store||store/"
  "host|host/ui host/gpe00002|store/ host/[^/]*$"
  "host/ui||store/ host/[^/]*$ host/ui/"
  "host/gpe00002||store/ host/[^/]*$ host/ui/ host/gpe00002/"
  "service||store/ host/[^/]*$ service/"
  "dialog/logic||store/ host/[^/]*$ service/ dialog/logic/"
  "dialog|dialog/logic|store/ host/ service/ dialog/"
)

status=0
for rule in "${rules[@]}"; do
  IFS='|' read -r folder skip allowed <<<"$rule"
  prune=()
  for s in $skip; do prune+=(-path "$s" -prune -o); done
  while IFS= read -r file; do
    while IFS= read -r inc; do
      ok=0
      for a in $allowed; do
        if [[ "$inc" =~ ^$a ]]; then ok=1; break; fi
      done
      # Generated in the build folder of the same floor (uic forms).
      [[ "$inc" != */* ]] && ok=1
      if [ "$ok" -eq 0 ]; then
        echo "floors: $file includes \"$inc\", above its floor" >&2
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$folder" "${prune[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print)
done
exit $status
