-- Password-control store, PostgreSQL form. Operator codes are CHAR(12), so
-- trailing blanks do not count in comparisons. Date-times are local time.

CREATE TABLE IF NOT EXISTS OPERADOR (
    CDOPERADOR     CHAR(12) NOT NULL PRIMARY KEY CHECK (CDOPERADOR <> ''),
    NMOPERADOR     VARCHAR(60),
    CDSENHOPER     VARCHAR(20),
    IDOPERATIVO    VARCHAR(1),
    DTULTATUSENH   TIMESTAMP(3),
    IDSTATUSENHA   VARCHAR(1),
    DTULTACESOPER  TIMESTAMP(3),
    IDATUOPERADOR  VARCHAR(1),
    CDSENHAOPERWEB VARCHAR(32)
);
-- The operators whose password expires soon, in the order of their last change.
CREATE INDEX IF NOT EXISTS OPERADOR_ALTERACAO ON OPERADOR (DTULTATUSENH, CDOPERADOR);

CREATE TABLE IF NOT EXISTS GRUPOPER (
    CDGRUPOPER   INTEGER NOT NULL PRIMARY KEY,
    NMGRUPOPER   VARCHAR(60),
    DSSENHACAIXA VARCHAR(100),
    IDUTCTRSENOP VARCHAR(1)
);

CREATE TABLE IF NOT EXISTS OPERGRUPOP (
    CDOPERADOR   CHAR(12) NOT NULL REFERENCES OPERADOR (CDOPERADOR),
    CDGRUPOPER   INTEGER NOT NULL REFERENCES GRUPOPER (CDGRUPOPER),
    IDMENUPRINOP VARCHAR(1),
    PRIMARY KEY (CDOPERADOR, CDGRUPOPER)
);
CREATE INDEX IF NOT EXISTS OPERGRUPOP_GRUPO ON OPERGRUPOP (CDGRUPOPER);

CREATE TABLE IF NOT EXISTS FILIOPER (
    CDOPERADOR CHAR(12) NOT NULL REFERENCES OPERADOR (CDOPERADOR),
    CDFILIAL   VARCHAR(20) NOT NULL,
    PRIMARY KEY (CDOPERADOR, CDFILIAL)
);

CREATE TABLE IF NOT EXISTS PARAMSENHA (
    NRDIASEXPSEN DOUBLE PRECISION,
    NRDIASAVISO  DOUBLE PRECISION,
    NRALTSENHREP DOUBLE PRECISION,
    CDPICTSENHA  VARCHAR(20),
    NRERROSENHA  DOUBLE PRECISION,
    QTMINSISINA  DOUBLE PRECISION,
    IDUTCTRLSEN  VARCHAR(1)
);

-- One row per password change; nothing deletes or updates them. Two changes
-- of one operator at the same moment are both kept.
CREATE TABLE IF NOT EXISTS CONTROLSENHA (
    CDOPERADOR     CHAR(12) NOT NULL,
    DTALTSENHA     TIMESTAMP(3) NOT NULL,
    CDSENHALT      VARCHAR(20),
    IDATUCTRLSENHA VARCHAR(1)
);
CREATE INDEX IF NOT EXISTS CONTROLSENHA_OPERADOR_DATA ON CONTROLSENHA (CDOPERADOR, DTALTSENHA);

-- The event trail: one row per password change, refusal, wrong current
-- password, warning, block, reset, unblock, policy change, form closed for
-- want of use, backup taken and store restored, and administrator's act on
-- operators, groups and branches (an export too), in the transaction of what it records.
-- Append-only.
-- Never a password, an encoding or a digest. NREVENTO orders the events; the
-- index serves the count of wrong passwords since an operator's last change,
-- reset or unblock, and the newest reset and change of an operator.
CREATE TABLE IF NOT EXISTS EVENTOSENHA (
    NREVENTO    BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    CDOPERADOR  CHAR(12),
    DTEVENTO    TIMESTAMP(3) NOT NULL,
    TPEVENTO    VARCHAR(20) NOT NULL CONSTRAINT EVENTOSENHA_TIPO CHECK (TPEVENTO IN ('changed', 'refused', 'wrong-password', 'warned', 'blocked', 'reset', 'unblocked', 'policy-changed', 'idle-closed', 'backup', 'restored', 'operator-added', 'operator-renamed', 'operator-disabled', 'operator-enabled', 'operator-removed', 'group-added', 'group-changed', 'branch-granted', 'branch-revoked', 'imported', 'exported')),
    NMTERMINAL  VARCHAR(64),
    NMUSUARIOSO VARCHAR(64),
    DSDETALHE   VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS EVENTOSENHA_OPERADOR_TIPO ON EVENTOSENHA (CDOPERADOR, TPEVENTO, NREVENTO);
-- An operator's newest change or reset in one step, read from the index
-- alone: the list of expiring passwords asks it of every operator it lists.
CREATE INDEX IF NOT EXISTS EVENTOSENHA_TROCA ON EVENTOSENHA (CDOPERADOR, NREVENTO, TPEVENTO) WHERE TPEVENTO IN ('changed', 'reset');
CREATE OR REPLACE FUNCTION EVENTOSENHA_SOMENTE_INSERCAO() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'EVENTOSENHA is append-only'; END $$;
DROP TRIGGER IF EXISTS EVENTOSENHA_SOMENTE_INSERCAO ON EVENTOSENHA;
CREATE TRIGGER EVENTOSENHA_SOMENTE_INSERCAO BEFORE UPDATE OR DELETE OR TRUNCATE ON EVENTOSENHA FOR EACH STATEMENT EXECUTE FUNCTION EVENTOSENHA_SOMENTE_INSERCAO();

-- The fingerprint of the store's site key (a keyed hash of a fixed text,
-- never the key), written by the first init: a terminal holding another key
-- is refused before it judges any password.
CREATE TABLE IF NOT EXISTS CHAVESITE (
    IDCHAVESITE INTEGER NOT NULL PRIMARY KEY CHECK (IDCHAVESITE = 1),
    DSIMPRESSAO VARCHAR(64) NOT NULL CHECK (length(DSIMPRESSAO) = 64)
);

-- The costed encodings the store's passwords have been stored under, one row
-- per version ever used (a stored value names its version in its marker, so
-- no row is ever removed), and the store's choices: the encoding it writes
-- now (version 0: the HMAC encoding) and the web-login digest. Without a
-- row, the HMAC encoding and the MD5 digest.
CREATE TABLE IF NOT EXISTS ESQUEMASENHA (
    NRVERSAO   INTEGER NOT NULL PRIMARY KEY CHECK (NRVERSAO BETWEEN 1 AND 35),
    DSESQUEMA  VARCHAR(20) NOT NULL CHECK (DSESQUEMA IN ('argon2id')),
    NRMEMORIA  INTEGER NOT NULL CHECK (NRMEMORIA >= 8),
    NRTEMPO    INTEGER NOT NULL CHECK (NRTEMPO >= 1),
    NRPARALELO INTEGER NOT NULL CHECK (NRPARALELO >= 1)
);
CREATE TABLE IF NOT EXISTS CONFIGSENHA (
    IDCONFIGSENHA INTEGER NOT NULL PRIMARY KEY CHECK (IDCONFIGSENHA = 1),
    NRVERSAOATUAL INTEGER NOT NULL DEFAULT 0,
    TPSENHAWEB    VARCHAR(10) NOT NULL DEFAULT 'md5' CHECK (TPSENHAWEB IN ('md5', 'argon2id', 'none'))
);

-- The salted web-login digest (a PHC string) of the operators whose last
-- change was made under the argon2id web digest; their MD5 column is null.
CREATE TABLE IF NOT EXISTS SENHAWEB (
    CDOPERADOR CHAR(12) NOT NULL PRIMARY KEY,
    DSSENHAWEB VARCHAR(200) NOT NULL
);

-- The operators an administrator disabled: kept with their history and
-- events, but no password of theirs is changed. A table of its own, so that
-- the tables other programs know keep their columns.
CREATE TABLE IF NOT EXISTS OPERDESATIVADO (
    CDOPERADOR    CHAR(12) NOT NULL PRIMARY KEY,
    DTDESATIVACAO TIMESTAMP(3) NOT NULL
);

-- The rules beyond the policy row, one row; a null value leaves its rule
-- off. IDLISTACOMUM: common passwords and personal words refused. Then the
-- least characters a new password must change of the current one, the
-- longest run of one character, the longest ascending or descending run,
-- the days the history keeps a password from coming back, the hours before
-- an operator may change again, and the logins an expired password still
-- opens. No row: every rule off.
CREATE TABLE IF NOT EXISTS REGRASENHA (
    IDREGRASENHA  INTEGER NOT NULL PRIMARY KEY CHECK (IDREGRASENHA = 1),
    IDLISTACOMUM  CHAR(1) NOT NULL DEFAULT 'N' CHECK (IDLISTACOMUM IN ('S', 'N')),
    NRDIFERSENHA  INTEGER CHECK (NRDIFERSENHA BETWEEN 1 AND 99),
    NRMAXREPETE   INTEGER CHECK (NRMAXREPETE BETWEEN 1 AND 99),
    NRMAXSEQUEN   INTEGER CHECK (NRMAXSEQUEN BETWEEN 2 AND 99),
    NRDIASHIST    INTEGER CHECK (NRDIASHIST BETWEEN 1 AND 3650),
    NRHORASMIN    INTEGER CHECK (NRHORASMIN BETWEEN 1 AND 8760),
    NRLOGINGRACA  INTEGER CHECK (NRLOGINGRACA BETWEEN 1 AND 99)
);

-- Words the administrator refuses in any password (the shop's name, say),
-- lower-cased.
CREATE TABLE IF NOT EXISTS PALAVRASENHA (
    DSPALAVRA VARCHAR(60) NOT NULL PRIMARY KEY
);
