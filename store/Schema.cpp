#include "store/Schema.h"

#include <QFile>

#include "store/Transaction.h"

namespace cs::store {
namespace {

QStringList scriptStatements(Backend backend) {
    const QString path = backend == Backend::Sqlite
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
    const QStringList statements = scriptStatements(connection.backend());
    Transaction transaction(connection);
    for (const QString& s : statements) connection.execute(s, QStringLiteral("schema"));
    if (connection.backend() == Backend::Sqlite) {
        connection.execute(QStringLiteral("PRAGMA application_id = %1").arg(kSqliteApplicationId),
                           QStringLiteral("schema"));
    }
    transaction.commit();
}

QString schemaProbe(Backend backend) {
    return backend == Backend::Sqlite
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
    const Variant n =
        connection.scalar(schemaProbe(connection.backend()), {}, QStringLiteral("schema"));
    return n.isNumber() && n.asDouble() == kSchemaTables;
}

}  // namespace cs::store
