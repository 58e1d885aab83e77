/*
 * Supplies the PostgreSQL behaviour behind the BackendDriver interface. It sets up a QSqlDatabase
 * from a connection string, and it reads transaction state and liveness straight from the libpq
 * connection underneath Qt's driver. It also gives the statements that begin a transaction and set
 * a timeout, and it trims server messages. makePostgresDriver is the only way to obtain an
 * instance.
 */
#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include "BackendDriver.h"
#include "Error.h"

namespace cs::store {
namespace {

// Pulls the libpq connection out of Qt's driver handle. It returns null when there is no driver or
// the handle carries another type, and callers then report no transaction and not alive.
PGconn* handleOf(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Qt registers the handle under the struct's own name.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(h.constData());
}

class PostgresDriver final : public BackendDriver {
public:
    Backend backend() const noexcept override { return Backend::Postgres; }

    void configure(QSqlDatabase& db, const ConnectionString& cs, bool) const override {
        db.setHostName(cs.host);
        // A port of 0 or less leaves Qt's default port in place.
        if (cs.port > 0) db.setPort(cs.port);
        db.setUserName(cs.user);
        db.setPassword(cs.password);
        db.setDatabaseName(cs.database);
        // connect_timeout is counted in seconds, so an unreachable server fails after about ten
        // seconds.
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }

    bool inTransaction(const QSqlDatabase& db) const override {
        PGconn* h = handleOf(db);
        if (h == nullptr) return false;
        switch (PQtransactionStatus(h)) {
            case PQTRANS_ACTIVE:
            case PQTRANS_INTRANS:
            case PQTRANS_INERROR:
                return true;
            default:  // idle, or unknown: a dropped connection has no transaction left
                return false;
        }
    }

    bool alive(const QSqlDatabase& db) const override {
        PGconn* h = handleOf(db);
        return h != nullptr && PQstatus(h) == CONNECTION_OK;
    }

    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    QString timeoutStatement(int seconds) const override {
        // statement_timeout takes milliseconds, so 30 seconds becomes SET statement_timeout =
        // 30000.
        return QStringLiteral("SET statement_timeout = %1").arg(seconds * 1000);
    }

    // PostgreSQL adds DETAIL lines that quote row values ("Failing row
    // contains (...)"); only the primary line is kept, without its severity.
    QString cleanMessage(const QString& driverText) const override {
        QString first = driverText.section(QLatin1Char('\n'), 0, 0).trimmed();
        static const QRegularExpression severity(
            QStringLiteral("^(ERROR|FATAL|PANIC|WARNING):\\s+"));
        // Only a leading severity word followed by whitespace is removed; a message without one is
        // returned unchanged.
        first.remove(severity);
        return first;
    }
};

}  // namespace

std::unique_ptr<BackendDriver> makePostgresDriver() {
    return std::make_unique<PostgresDriver>();
}

}  // namespace cs::store
