#include "store/Schema.h"

#include <QFile>
#include <QRegularExpression>

#include "store/Statement.h"
#include "store/Transaction.h"

namespace cs::store {
namespace {

QStringList scriptStatements(Dialect dialect) {
    const QString path = dialect == Dialect::Sqlite
                             ? QStringLiteral(":/controlesenha/schema/sqlite.sql")
                             : QStringLiteral(":/controlesenha/schema/postgresql.sql");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(Error::Kind::Usage, QStringLiteral("schema script %1 is missing").arg(path));
    }
    QStringList statements;
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed().chopped(1);
            current.clear();
        }
    }
    return statements;
}

// The script's statements, and on SQLite the stamp that tells our stores
// from other programs' files; inside the caller's transaction.
void runScript(Connection& connection, const QStringList& statements) {
    for (const QString& s : statements) connection.execute(s, QStringLiteral("schema"));
    if (connection.capabilities().dialect == Dialect::Sqlite) {
        connection.execute(QStringLiteral("PRAGMA application_id = %1").arg(kSqliteApplicationId),
                           QStringLiteral("schema"));
    }
}

}  // namespace

void createSchema(Connection& connection) {
    const QStringList statements = scriptStatements(connection.capabilities().dialect);
    Transaction transaction(connection);
    runScript(connection, statements);
    transaction.commit();
}

QString schemaProbe(Dialect dialect) {
    return dialect == Dialect::Sqlite
               ? QStringLiteral(
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                     "upper(name) IN ('OPERADOR','OPERGRUPOP','GRUPOPER','FILIOPER',"
                     "'PARAMSENHA','CONTROLSENHA')")
               : QStringLiteral(
                     "SELECT count(*) FROM information_schema.tables WHERE "
                     "table_schema = current_schema() AND upper(table_name) IN "
                     "('OPERADOR','OPERGRUPOP','GRUPOPER','FILIOPER','PARAMSENHA',"
                     "'CONTROLSENHA')");
}

bool hasSchema(Connection& connection) {
    const Variant n = connection.scalar(schemaProbe(connection.capabilities().dialect), {},
                                        QStringLiteral("schema"));
    return n.isNumber() && n.asDouble() == kSchemaTables;
}

namespace {

// How many of this schema's tables the store lacks (the event trail, the
// site key's fingerprint, the encodings' tables, the disabled operators
// and the further rules' tables came after the first six).
int missingTables(Connection& connection) {
    static constexpr int kTables = 14;
    const char* const sql =
        connection.capabilities().dialect == Dialect::Sqlite
            ? "SELECT count(*) AS NR FROM sqlite_master WHERE type = 'table' AND upper(name) IN "
              "('OPERADOR','OPERGRUPOP','GRUPOPER','FILIOPER','PARAMSENHA','CONTROLSENHA',"
              "'EVENTOSENHA','CHAVESITE','ESQUEMASENHA','CONFIGSENHA','SENHAWEB','OPERDESATIVADO',"
              "'REGRASENHA','PALAVRASENHA')"
            : "SELECT CAST(count(*) AS INTEGER) AS NR FROM information_schema.tables WHERE "
              "table_schema = current_schema() AND upper(table_name) IN ('OPERADOR','OPERGRUPOP',"
              "'GRUPOPER','FILIOPER','PARAMSENHA','CONTROLSENHA','EVENTOSENHA','CHAVESITE',"
              "'ESQUEMASENHA','CONFIGSENHA','SENHAWEB','OPERDESATIVADO',"
              "'REGRASENHA','PALAVRASENHA')";
    Query q(connection, QStringLiteral("schema"), {sql}, {},
            {{{QStringLiteral("NR"), FieldType::Integer}}});
    q.open();
    const Variant n = q.field(u"NR");
    q.close();
    return kTables - (n.isNull() ? 0 : n.asInt());
}

// The kinds of event this schema's trail takes, from its script's check.
QStringList eventKinds(const QStringList& statements) {
    static const QRegularExpression check(QStringLiteral("TPEVENTO IN \\(([^)]*)\\)"));
    static const QRegularExpression kind(QStringLiteral("'([a-z-]+)'"));
    QStringList kinds;
    for (const QString& s : statements) {
        const QRegularExpressionMatch m = check.match(s);
        if (!m.hasMatch()) continue;
        for (const auto& k : kind.globalMatch(m.captured(1))) kinds << k.captured(1);
    }
    return kinds;
}

// True when the store's event trail refuses a kind of event this schema
// writes: any one, since kinds came in several versions of the schema and a
// copy of any of them may come back.
bool eventKindsOutdated(Connection& connection, const QStringList& statements) {
    const QStringList kinds = eventKinds(statements);
    if (kinds.isEmpty()) {
        throw Error(Error::Kind::Usage, QStringLiteral("the schema script has no event kinds"));
    }
    QString missing;
    for (const QString& k : kinds) {
        if (!missing.isEmpty()) missing += QStringLiteral(" OR ");
        missing += connection.capabilities().dialect == Dialect::Sqlite
                       ? QStringLiteral("sql NOT LIKE '%''%1''%'").arg(k)
                       : QStringLiteral("pg_get_constraintdef(oid) NOT LIKE '%''%1''%'").arg(k);
    }
    QString sql;
    if (connection.capabilities().dialect == Dialect::Sqlite) {
        sql = QStringLiteral(
                  "SELECT count(*) AS NR FROM sqlite_master WHERE type = 'table' AND "
                  "upper(name) = 'EVENTOSENHA' AND (%1)")
                  .arg(missing);
    } else {
        // The trail's check, whatever name the schema that made it gave it.
        sql = QStringLiteral(
                  "SELECT CAST(count(*) AS INTEGER) AS NR FROM information_schema.tables WHERE "
                  "table_schema = current_schema() AND upper(table_name) = 'EVENTOSENHA' AND "
                  "NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = "
                  "to_regclass('eventosenha') AND contype = 'c' AND "
                  "pg_get_constraintdef(oid) ILIKE '%tpevento%' AND NOT (%1))")
                  .arg(missing);
    }
    const Variant n = connection.scalar(sql, {}, QStringLiteral("schema"));
    return n.isNumber() && n.asDouble() > 0;
}

// Lets the trail take every kind of event of this schema, keeping its rows
// and their numbers. SQLite cannot change a table's check: the table is made
// anew from the script and the rows copied (the script then makes its index
// and triggers again); PostgreSQL replaces the check.
void widenEventKinds(Connection& connection, const QStringList& statements) {
    const QString component = QStringLiteral("schema");
    if (connection.capabilities().dialect == Dialect::Sqlite) {
        const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS EVENTOSENHA (");
        for (const QString& s : statements) {
            if (!s.startsWith(create)) continue;
            connection.execute(
                QStringLiteral("CREATE TABLE EVENTOSENHA_NOVA (") + s.mid(create.size()),
                component);
            const QString columns = QStringLiteral(
                "NREVENTO, CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, NMUSUARIOSO, DSDETALHE");
            connection.execute(QStringLiteral("INSERT INTO EVENTOSENHA_NOVA (%1) SELECT %1 FROM "
                                              "EVENTOSENHA ORDER BY NREVENTO")
                                   .arg(columns),
                               component);
            connection.execute(QStringLiteral("DROP TABLE EVENTOSENHA"), component);
            connection.execute(QStringLiteral("ALTER TABLE EVENTOSENHA_NOVA RENAME TO EVENTOSENHA"),
                               component);
            return;
        }
        throw Error(Error::Kind::Usage, QStringLiteral("the schema script has no event trail"));
    }
    static const QRegularExpression check(
        QStringLiteral("CONSTRAINT EVENTOSENHA_TIPO (CHECK \\(TPEVENTO IN \\([^)]*\\)\\))"));
    for (const QString& s : statements) {
        const QRegularExpressionMatch m = check.match(s);
        if (!m.hasMatch()) continue;
        // The first schema's check has the name PostgreSQL gave it.
        connection.execute(
            QStringLiteral(
                "ALTER TABLE EVENTOSENHA DROP CONSTRAINT IF EXISTS EVENTOSENHA_TPEVENTO_CHECK"),
            component);
        connection.execute(
            QStringLiteral("ALTER TABLE EVENTOSENHA DROP CONSTRAINT IF EXISTS EVENTOSENHA_TIPO"),
            component);
        connection.execute(
            QStringLiteral("ALTER TABLE EVENTOSENHA ADD CONSTRAINT EVENTOSENHA_TIPO ") +
                m.captured(1),
            component);
        return;
    }
    throw Error(Error::Kind::Usage, QStringLiteral("the schema script has no event kinds"));
}

}  // namespace

bool migrateSchema(Connection& connection) {
    const bool missing = missingTables(connection) > 0;
    const QStringList statements = scriptStatements(connection.capabilities().dialect);
    const bool outdated = eventKindsOutdated(connection, statements);
    // One transaction: a failure leaves the store as it was.
    Transaction transaction(connection);
    if (outdated) widenEventKinds(connection, statements);
    runScript(connection, statements);
    transaction.commit();
    return missing || outdated;
}

bool needsMigration(Connection& connection) {
    return missingTables(connection) > 0 ||
           eventKindsOutdated(connection, scriptStatements(connection.capabilities().dialect));
}

}  // namespace cs::store
