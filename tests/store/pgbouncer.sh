#!/usr/bin/env bash
# Terminals behind PgBouncer in transaction mode, whose address does not say
# so: the store finds the pooler when it connects and keeps no statement
# prepared between transactions. Four terminals change passwords at once
# through two server sessions; every change succeeds, and the store holds
# exactly the changes reported.
#   pgbouncer.sh CONTROLESENHA-PROGRAM CHANGE-WORKER   (inside tools/with-postgres.sh)
set -euo pipefail
tool=$1
worker=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${CONTROLESENHA_PG_BIN:-}" ]; then
  # 77: CTest counts it as skipped, not passed.
  if [ "${CONTROLESENHA_TEST_NO_PG:-}" = 1 ]; then echo "skipped: CONTROLESENHA_TEST_NO_PG=1"; exit 77; fi
  echo "pgbouncer.sh: no PostgreSQL server; run the tests through tools/with-postgres.sh" >&2
  exit 1
fi
if [ -z "${CONTROLESENHA_TEST_BOUNCER:-}" ]; then
  exec "$root/tools/with-pgbouncer.sh" --pool-size 2 "$0" "$@"
fi
pg=$CONTROLESENHA_PG_BIN
read -r host port <<<"$CONTROLESENHA_TEST_BOUNCER"
db=bouncer_$$
work=$(mktemp -d /tmp/controlesenha-bouncer-test.XXXXXX)
"$pg/createdb" "$db"
trap '"$pg/dropdb" --if-exists "$db" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

export CONTROLESENHA_CONFIG_DIR=$work/config
export CONTROLESENHA_STORE="postgresql://$PGUSER@$host:$port/$db"
"$tool" init >/dev/null
"$pg/psql" -q -v ON_ERROR_STOP=1 -d "$db" <<'SQL'
INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, IDUTCTRSENOP) VALUES (1, 'Caixa', 'S');
INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, NRERROSENHA,
  QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 3, 'XXXXXXXX[M1][N1]', 3, 10, 'S');
INSERT INTO OPERADOR (CDOPERADOR, CDSENHOPER, IDOPERATIVO, IDSTATUSENHA, IDATUOPERADOR)
  SELECT 'T' || t || '_' || lpad(n::text, 5, '0'), 'inicial', 'A', 'A', 'A'
  FROM generate_series(1, 4) AS t, generate_series(1, 5) AS n;
INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) SELECT CDOPERADOR, 1, 'S' FROM OPERADOR;
SQL

pids=()
for t in 1 2 3 4; do
  "$worker" "T${t}_" "w$t" --whole 2 --pool 5 >"$work/out.$t" 2>"$work/err.$t" &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
if [ $status -ne 0 ]; then
  echo "pgbouncer.sh: a terminal failed behind the pooler:" >&2
  cat "$work"/out.* "$work"/err.* >&2
  exit 1
fi
reported=$(cat "$work"/out.* | awk '/^changes/ { n += $2 } END { print n }')
# Each terminal first sets its operators' passwords (a reset each), then changes them.
stored=$("$pg/psql" -Atq -d "$db" -c "SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO = 'changed'")
history=$("$pg/psql" -Atq -d "$db" -c "SELECT COUNT(*) FROM CONTROLSENHA")
if [ "$reported" -lt 4 ] || [ "$stored" != "$reported" ] || [ "$history" != $((reported + 20)) ]; then
  echo "pgbouncer.sh: $reported changes reported, $stored in the trail, $history history rows" >&2
  exit 1
fi
echo "pgbouncer.sh: $reported changes by 4 terminals through 2 server sessions"
