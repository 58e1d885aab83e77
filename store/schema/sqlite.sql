-- Password-control store, SQLite form. Operator codes compare like CHAR(12):
-- trailing blanks do not count (COLLATE RTRIM). Date-times are local time as
-- text, 'YYYY-MM-DD HH:MM:SS.SSS'. Widths are checked as the server store does.

CREATE TABLE IF NOT EXISTS OPERADOR (
    CDOPERADOR     TEXT COLLATE RTRIM NOT NULL PRIMARY KEY CHECK (length(rtrim(CDOPERADOR)) BETWEEN 1 AND 12),
    NMOPERADOR     TEXT CHECK (length(NMOPERADOR) <= 60),
    CDSENHOPER     TEXT CHECK (length(CDSENHOPER) <= 20),
    IDOPERATIVO    TEXT CHECK (length(IDOPERATIVO) <= 1),
    DTULTATUSENH   TEXT,
    IDSTATUSENHA   TEXT CHECK (length(IDSTATUSENHA) <= 1),
    DTULTACESOPER  TEXT,
    IDATUOPERADOR  TEXT CHECK (length(IDATUOPERADOR) <= 1),
    CDSENHAOPERWEB TEXT CHECK (length(CDSENHAOPERWEB) <= 32)
);
-- The operators whose password expires soon, in the order of their last change.
CREATE INDEX IF NOT EXISTS OPERADOR_ALTERACAO ON OPERADOR (DTULTATUSENH, CDOPERADOR);

CREATE TABLE IF NOT EXISTS GRUPOPER (
    CDGRUPOPER   INTEGER NOT NULL PRIMARY KEY,
    NMGRUPOPER   TEXT CHECK (length(NMGRUPOPER) <= 60),
    DSSENHACAIXA TEXT CHECK (length(DSSENHACAIXA) <= 100),
    IDUTCTRSENOP TEXT CHECK (length(IDUTCTRSENOP) <= 1)
);

CREATE TABLE IF NOT EXISTS OPERGRUPOP (
    CDOPERADOR   TEXT COLLATE RTRIM NOT NULL REFERENCES OPERADOR (CDOPERADOR),
    CDGRUPOPER   INTEGER NOT NULL REFERENCES GRUPOPER (CDGRUPOPER),
    IDMENUPRINOP TEXT CHECK (length(IDMENUPRINOP) <= 1),
    PRIMARY KEY (CDOPERADOR, CDGRUPOPER)
);
CREATE INDEX IF NOT EXISTS OPERGRUPOP_GRUPO ON OPERGRUPOP (CDGRUPOPER);

CREATE TABLE IF NOT EXISTS FILIOPER (
    CDOPERADOR TEXT COLLATE RTRIM NOT NULL REFERENCES OPERADOR (CDOPERADOR),
    CDFILIAL   TEXT NOT NULL CHECK (length(CDFILIAL) <= 20),
    PRIMARY KEY (CDOPERADOR, CDFILIAL)
);

CREATE TABLE IF NOT EXISTS PARAMSENHA (
    NRDIASEXPSEN REAL,
    NRDIASAVISO  REAL,
    NRALTSENHREP REAL,
    CDPICTSENHA  TEXT CHECK (length(CDPICTSENHA) <= 20),
    NRERROSENHA  REAL,
    QTMINSISINA  REAL,
    IDUTCTRLSEN  TEXT CHECK (length(IDUTCTRLSEN) <= 1)
);

-- One row per password change; nothing deletes or updates them. Two changes
-- of one operator at the same moment are both kept.
CREATE TABLE IF NOT EXISTS CONTROLSENHA (
    CDOPERADOR     TEXT COLLATE RTRIM NOT NULL CHECK (length(rtrim(CDOPERADOR)) <= 12),
    DTALTSENHA     TEXT NOT NULL,
    CDSENHALT      TEXT CHECK (length(CDSENHALT) <= 20),
    IDATUCTRLSENHA TEXT CHECK (length(IDATUCTRLSENHA) <= 1)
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
    NREVENTO    INTEGER PRIMARY KEY AUTOINCREMENT,
    CDOPERADOR  TEXT COLLATE RTRIM CHECK (length(rtrim(CDOPERADOR)) <= 12),
    DTEVENTO    TEXT NOT NULL,
    TPEVENTO    TEXT NOT NULL CONSTRAINT EVENTOSENHA_TIPO CHECK (TPEVENTO IN ('changed', 'refused', 'wrong-password', 'warned', 'blocked', 'reset', 'unblocked', 'policy-changed', 'idle-closed', 'backup', 'restored', 'operator-added', 'operator-renamed', 'operator-disabled', 'operator-enabled', 'operator-removed', 'group-added', 'group-changed', 'branch-granted', 'branch-revoked', 'imported', 'exported')),
    NMTERMINAL  TEXT CHECK (length(NMTERMINAL) <= 64),
    NMUSUARIOSO TEXT CHECK (length(NMUSUARIOSO) <= 64),
    DSDETALHE   TEXT CHECK (length(DSDETALHE) <= 100)
);
CREATE INDEX IF NOT EXISTS EVENTOSENHA_OPERADOR_TIPO ON EVENTOSENHA (CDOPERADOR, TPEVENTO, NREVENTO);
-- An operator's newest change or reset in one step, read from the index
-- alone: the list of expiring passwords asks it of every operator it lists.
CREATE INDEX IF NOT EXISTS EVENTOSENHA_TROCA ON EVENTOSENHA (CDOPERADOR, NREVENTO, TPEVENTO) WHERE TPEVENTO IN ('changed', 'reset');
CREATE TRIGGER IF NOT EXISTS EVENTOSENHA_SEM_ALTERACAO BEFORE UPDATE ON EVENTOSENHA BEGIN SELECT RAISE(ABORT, 'EVENTOSENHA is append-only'); END;
CREATE TRIGGER IF NOT EXISTS EVENTOSENHA_SEM_EXCLUSAO BEFORE DELETE ON EVENTOSENHA BEGIN SELECT RAISE(ABORT, 'EVENTOSENHA is append-only'); END;

-- The fingerprint of the store's site key (a keyed hash of a fixed text,
-- never the key), written by the first init: a terminal holding another key
-- is refused before it judges any password.
CREATE TABLE IF NOT EXISTS CHAVESITE (
    IDCHAVESITE INTEGER NOT NULL PRIMARY KEY CHECK (IDCHAVESITE = 1),
    DSIMPRESSAO TEXT NOT NULL CHECK (length(DSIMPRESSAO) = 64)
);

-- The costed encodings the store's passwords have been stored under, one row
-- per version ever used (a stored value names its version in its marker, so
-- no row is ever removed), and the store's choices: the encoding it writes
-- now (version 0: the HMAC encoding) and the web-login digest. Without a
-- row, the HMAC encoding and the MD5 digest.
CREATE TABLE IF NOT EXISTS ESQUEMASENHA (
    NRVERSAO   INTEGER NOT NULL PRIMARY KEY CHECK (NRVERSAO BETWEEN 1 AND 35),
    DSESQUEMA  TEXT NOT NULL CHECK (DSESQUEMA IN ('argon2id')),
    NRMEMORIA  INTEGER NOT NULL CHECK (NRMEMORIA >= 8),
    NRTEMPO    INTEGER NOT NULL CHECK (NRTEMPO >= 1),
    NRPARALELO INTEGER NOT NULL CHECK (NRPARALELO >= 1)
);
CREATE TABLE IF NOT EXISTS CONFIGSENHA (
    IDCONFIGSENHA INTEGER NOT NULL PRIMARY KEY CHECK (IDCONFIGSENHA = 1),
    NRVERSAOATUAL INTEGER NOT NULL DEFAULT 0,
    TPSENHAWEB    TEXT NOT NULL DEFAULT 'md5' CHECK (TPSENHAWEB IN ('md5', 'argon2id', 'none'))
);

-- The salted web-login digest (a PHC string) of the operators whose last
-- change was made under the argon2id web digest; their MD5 column is null.
CREATE TABLE IF NOT EXISTS SENHAWEB (
    CDOPERADOR TEXT COLLATE RTRIM NOT NULL PRIMARY KEY CHECK (length(rtrim(CDOPERADOR)) BETWEEN 1 AND 12),
    DSSENHAWEB TEXT NOT NULL CHECK (length(DSSENHAWEB) <= 200)
);

-- The operators an administrator disabled: kept with their history and
-- events, but no password of theirs is changed. A table of its own, so that
-- the tables other programs know keep their columns.
CREATE TABLE IF NOT EXISTS OPERDESATIVADO (
    CDOPERADOR    TEXT COLLATE RTRIM NOT NULL PRIMARY KEY CHECK (length(rtrim(CDOPERADOR)) BETWEEN 1 AND 12),
    DTDESATIVACAO TEXT NOT NULL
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
    IDLISTACOMUM  TEXT NOT NULL DEFAULT 'N' CHECK (IDLISTACOMUM IN ('S', 'N')),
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
    DSPALAVRA TEXT NOT NULL PRIMARY KEY CHECK (length(DSPALAVRA) BETWEEN 1 AND 60)
);
