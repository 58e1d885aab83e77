#!/usr/bin/env bash
# A terminal built without Argon2 (CONTROLESENHA_ARGON2=OFF) beside one built
# with it, on one SQLite store: the former serves a store left on HMAC,
# cannot make it costed, and refuses in one line (exit 2, nothing on
# standard output) once the store has used Argon2id, even after it went
# back to HMAC.
#   without_argon2.sh TOOL_WITH_ARGON2 TOOL_WITHOUT_ARGON2
set -euo pipefail
with=$1
without=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export CONTROLESENHA_CONFIG_DIR=$dir/config CONTROLESENHA_STORE=sqlite:$dir/store.db

fail() { echo "without_argon2: $*" >&2; exit 1; }
# refuses WHAT ARGS...: exit 2, one line on standard error saying WHAT, nothing out.
refuses() {
  local says=$1; shift
  local out err status=0
  out=$("$without" "$@" 2>"$dir/err" </dev/null) || status=$?
  err=$(cat "$dir/err")
  [ "$status" -eq 2 ] || fail "$*: exit $status, not 2"
  [ -z "$out" ] || fail "$*: wrote $out"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$*: not one line: $err"
  case $err in *"$says"*) ;; *) fail "$*: '$err' does not say '$says'" ;; esac
}

"$with" init --demo >/dev/null
"$without" status DEMO >/dev/null || fail "a store on HMAC is refused"
refuses "no Argon2id" encoding set argon2id
refuses "no Argon2id" policy set --web-digest argon2id
"$with" encoding show | grep -q '"current":{"scheme":"hmac"}' || fail "the encoding changed"

"$with" encoding set argon2id --memory 1024 --time 1 >/dev/null
refuses "lacks" status DEMO
printf 'Demo2024\nNxva1234\nNxva1234\n' >"$dir/in"
out=$("$without" change DEMO <"$dir/in" 2>/dev/null) && fail "changed: $out"
"$with" encoding set hmac >/dev/null
refuses "lacks" lookup DEMO
echo "without_argon2: refused as it should"
