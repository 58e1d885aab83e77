#include "store/Schema.h"

#include <QFile>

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

}  // namespace

void createSchema(Connection& connection) {
    const QStringList statements = scriptStatements(connection.capabilities().dialect);
    Transaction transaction(connection);
    for (const QString& s : statements) connection.execute(s, QStringLiteral("schema"));
    if (connection.capabilities().dialect == Dialect::Sqlite) {
        connection.execute(QStringLiteral("PRAGMA application_id = %1").arg(kSqliteApplicationId),
                           QStringLiteral("schema"));
    }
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

// How many of this schema's tables the store lacks (the event trail and the
// site key's fingerprint came after the first six).
int missingTables(Connection& connection) {
    static constexpr int kTables = 8;
    const char* const sql =
        connection.capabilities().dialect == Dialect::Sqlite
            ? "SELECT count(*) AS NR FROM sqlite_master WHERE type = 'table' AND upper(name) IN "
              "('OPERADOR','OPERGRUPOP','GRUPOPER','FILIOPER','PARAMSENHA','CONTROLSENHA',"
              "'EVENTOSENHA','CHAVESITE')"
            : "SELECT CAST(count(*) AS INTEGER) AS NR FROM information_schema.tables WHERE "
              "table_schema = current_schema() AND upper(table_name) IN ('OPERADOR','OPERGRUPOP',"
              "'GRUPOPER','FILIOPER','PARAMSENHA','CONTROLSENHA','EVENTOSENHA','CHAVESITE')";
    Query q(connection, QStringLiteral("schema"), {sql}, {},
            {{{QStringLiteral("NR"), FieldType::Integer}}});
    q.open();
    const Variant n = q.field(u"NR");
    q.close();
    return kTables - (n.isNull() ? 0 : n.asInt());
}

}  // namespace

bool migrateSchema(Connection& connection) {
    const bool missing = missingTables(connection) > 0;
    createSchema(connection);
    return missing;
}

bool needsMigration(Connection& connection) {
    return missingTables(connection) > 0;
}

}  // namespace cs::store
