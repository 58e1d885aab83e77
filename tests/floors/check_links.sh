#!/usr/bin/env bash
# Fails when one of the given binaries needs Qt Gui or Qt Widgets.
#   check_links.sh BINARY...
set -euo pipefail
status=0
for bin in "$@"; do
  needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  if [ -z "$needed" ]; then
    echo "floors: $bin names no library at all; is it the right file?" >&2
    status=1
    continue
  fi
  bad=$(printf '%s\n' "$needed" | grep -E '^libQt6(Gui|Widgets|OpenGL)\.so' || true)
  if [ -n "$bad" ]; then
    echo "floors: $(basename "$bin") links $(echo $bad); it stands below the windows" >&2
    status=1
  fi
done
exit $status
