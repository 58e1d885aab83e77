#!/usr/bin/env bash
# The module's dynamic symbol table against its version script: every name
# the script exports is defined in the module, and the module defines no
# other. (The version script's "local: *" would hide a name missing from it;
# a name listed but no longer defined would go unnoticed by the linker.)
#   check_exports.sh MODULE VERSION-SCRIPT
set -euo pipefail
module=$1
map=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Names in the script's global part: plain C names and quoted C++ names,
# comments removed.
sed -e 's|/\*.*\*/||g' "$map" | awk '
  /global:/ { on = 1; next }
  /local:/ { on = 0 }
  on' | grep -v 'extern "C++"' | grep -oE '"[^"]+"|^[[:space:]]*[A-Za-z_][A-Za-z0-9_]*;' |
  sed -E 's/^[[:space:]]*//; s/;$//; s/^"(.*)"$/\1/' | sort >"$work/script"

# Defined dynamic symbols, demangled, without version definitions (absolute).
nm -D --defined-only -C "$module" | awk '$2 != "A"' | cut -d' ' -f3- | sed 's/@@.*$//' |
  sort >"$work/module"

if ! diff -u "$work/script" "$work/module" >"$work/diff"; then
  echo "exports differ from the version script (- script only, + module only):" >&2
  cat "$work/diff" >&2
  exit 1
fi
echo "exports: $(wc -l <"$work/module") names, as the version script says"
