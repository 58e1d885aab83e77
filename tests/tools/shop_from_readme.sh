#!/usr/bin/env bash
# A shop set up from the README alone: the commands of its "Running a shop"
# section, run as they stand (the /srv paths moved into a temporary folder,
# and a spreadsheet of three operators written for the import), then what an
# administrator would look at afterwards.
#   shop_from_readme.sh README CONTROLESENHA
set -euo pipefail
readme=$1 tool=$(readlink -f "$2")
work=$(mktemp -d /tmp/controlesenha-shop.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/srv/loja" "$work/srv/copias"
ln -s "$tool" "$work/bin/controlesenha"
export PATH="$work/bin:$PATH" CONTROLESENHA_CONFIG_DIR="$work/config" LANG=C.UTF-8
unset CONTROLESENHA_STORE LC_ALL LC_MESSAGES

# The section's indented lines, continuation lines joined, comments dropped.
awk '/^## Running a shop/{on=1; next} /^## /{on=0} on && /^    /{print substr($0, 5)}' "$readme" |
  sed -e 's/[[:space:]]*#.*$//' -e '/^$/d' | sed -e ':a' -e '/\\$/N; s/\\\n[[:space:]]*/ /; ta' |
  sed -e "s|/srv/|$work/srv/|g" >"$work/script.sh"
[ -s "$work/script.sh" ] || { echo "shop: no commands under 'Running a shop'" >&2; exit 1; }
grep -q 'import operadores.csv' "$work/script.sh" || { echo "shop: the section imports nothing" >&2; exit 1; }

cat >"$work/operadores.csv" <<'CSV'
code,name,group,branches
JOAO,João Lima,1,001
ANA,Ana Paula,1,001|002
GERENTE,Gerente da Loja,2,001|002
CSV
cd "$work"
n=0
while IFS= read -r line; do
  n=$((n + 1))
  # In this shell, not a subshell: an export holds for the next steps.
  if ! eval "$line" >"$work/out" 2>&1; then
    echo "shop: step $n failed: $line" >&2
    cat "$work/out" >&2
    exit 1
  fi
done <"$work/script.sh"

# Four operators, each with a temporary password to change; the passwords
# file private; the copy taken; the store healthy.
list=$(controlesenha operator list --json)
for code in MARIA JOAO ANA GERENTE; do
  grep -q "\"operator\":\"$code\"" <<<"$list" || { echo "shop: $code missing: $list" >&2; exit 1; }
done
[ "$(grep -o '"state":"must-change"' <<<"$list" | wc -l)" -eq 4 ] ||
  { echo "shop: not every operator must change: $list" >&2; exit 1; }
[ "$(stat -c %a senhas.txt)" = 600 ] || { echo "shop: senhas.txt is not 0600" >&2; exit 1; }
[ "$(wc -l <senhas.txt)" -ge 3 ] || { echo "shop: senhas.txt lacks passwords" >&2; exit 1; }
[ -s "$work/srv/copias/loja.db" ] || { echo "shop: no backup" >&2; exit 1; }
controlesenha doctor >/dev/null || { echo "shop: doctor finds faults" >&2; controlesenha doctor >&2; exit 1; }
echo "shop: $n steps of the README ran; 4 operators, their passwords private, a backup, a healthy store"
