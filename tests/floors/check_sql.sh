#!/usr/bin/env bash
# Fails when a file above the store holds SQL: the store chooses each
# server's words (row locks, row limits, the server's clock, session
# settings) and keeps every statement text but the data module's own.
#   check_sql.sh SOURCE-DIR
# A string literal holding an SQL keyword in capitals is SQL. The one
# exception: the data module's own statements, kept word for word where the
# module declares them (service/TrdmControleSenha.cpp, in the initializers of
# the members named below), because their texts are the module's contract
# with the store's other programs and must read exactly as they always have.
set -euo pipefail
cd "$1"

keywords='(^|[^A-Za-z_])(SELECT|INSERT|UPDATE|DELETE|MERGE|PRAGMA|LIMIT|FETCH FIRST|BEGIN|COMMIT|ROLLBACK|SAVEPOINT|LOCALTIMESTAMP|CURRENT_TIMESTAMP|CREATE|DROP|ALTER|TRUNCATE|VALUES|SET)([^A-Za-z_]|$)'
module_file='service/TrdmControleSenha.cpp'
module_statements='adqControlSenha adqValoper adqFiliOper adqParamSenha adqGrupo_CtrlSen acmInsControlSenha acmUpdSenhaOperador acmBloqueiaSenha'

folders=()
for f in host service dialog package tools; do [ -d "$f" ] && folders+=("$f"); done

status=0
while IFS= read -r file; do
  allowed=''
  [ "$file" = "$module_file" ] && allowed="$module_statements"
  # Prints FILE:LINE: LITERAL for every literal with a keyword; within the
  # module's file, not inside the initializer of one of its own statements.
  found=$(awk -v file="$file" -v allowed="$allowed" -v kw="$keywords" '
    BEGIN { n = split(allowed, a, " "); for (i = 1; i <= n; i++) own[a[i]] = 1 }
    # A member initializer of the data module starts a statement of its own.
    allowed != "" && match($0, /^(    : |      )[A-Za-z_][A-Za-z_0-9]*\(/) {
      member = substr($0, 7, RLENGTH - 7)
    }
    {
      line = $0
      while (match(line, /"([^"\\]|\\.)*"/)) {
        lit = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        if (lit ~ kw && !(member in own)) printf "%s:%d: %s\n", file, FNR, lit
      }
    }' "$file")
  if [ -n "$found" ]; then
    printf 'floors: SQL above the store (ask store/SqlDialect.h or store/StatementTexts.h):\n%s\n' "$found" >&2
    status=1
  fi
done < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print | sort)
exit $status
