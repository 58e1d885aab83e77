#include <dlfcn.h>
#include <libpq-fe.h>  // types only: the library is Qt's driver's, found at run time

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include "store/BackendDriver.h"
#include "store/Error.h"

namespace cs::store {
namespace {

PGconn* handleOf(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Qt registers the handle under the struct's own name.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(h.constData());
}

// The two libpq calls the driver makes, taken from the libpq that Qt's
// PostgreSQL plugin has loaded. Linking libpq would load it, and the twenty
// libraries it pulls in, into every terminal, even one on the embedded store.
class LibPq {
public:
    [[nodiscard]] PGTransactionStatusType transactionStatus(const PGconn* c) {
        return resolve() ? transactionStatus_(c) : PQTRANS_UNKNOWN;
    }
    [[nodiscard]] ConnStatusType status(const PGconn* c) {
        return resolve() ? status_(c) : CONNECTION_BAD;
    }

private:
    bool resolve() {
        if (transactionStatus_ != nullptr && status_ != nullptr) return true;
        // Already loaded (with the plugin, locally): RTLD_NOLOAD finds it without loading.
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (lib == nullptr) return false;
        transactionStatus_ =
            reinterpret_cast<decltype(transactionStatus_)>(dlsym(lib, "PQtransactionStatus"));
        status_ = reinterpret_cast<decltype(status_)>(dlsym(lib, "PQstatus"));
        dlclose(lib);  // the plugin keeps it loaded
        return transactionStatus_ != nullptr && status_ != nullptr;
    }

    PGTransactionStatusType (*transactionStatus_)(const PGconn*) = nullptr;
    ConnStatusType (*status_)(const PGconn*) = nullptr;
};

class PostgresDriver final : public BackendDriver {
public:
    Backend backend() const noexcept override { return Backend::Postgres; }

    void configure(QSqlDatabase& db, const ConnectionString& cs, bool) const override {
        db.setHostName(cs.host);
        if (cs.port > 0) db.setPort(cs.port);
        db.setUserName(cs.user);
        db.setPassword(cs.password);
        db.setDatabaseName(cs.database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }

    bool inTransaction(const QSqlDatabase& db) const override {
        PGconn* h = handleOf(db);
        if (h == nullptr) return false;
        switch (pq_.transactionStatus(h)) {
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
        return h != nullptr && pq_.status(h) == CONNECTION_OK;
    }

    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    QString timeoutStatement(int seconds) const override {
        return QStringLiteral("SET statement_timeout = %1").arg(seconds * 1000);
    }

    // PostgreSQL adds DETAIL lines that quote row values ("Failing row
    // contains (...)"); only the primary line is kept, without its severity.
    QString cleanMessage(const QString& driverText) const override {
        QString first = driverText.section(QLatin1Char('\n'), 0, 0).trimmed();
        static const QRegularExpression severity(
            QStringLiteral("^(ERROR|FATAL|PANIC|WARNING):\\s+"));
        first.remove(severity);
        return first;
    }

private:
    mutable LibPq pq_;
};

}  // namespace

std::unique_ptr<BackendDriver> makePostgresDriver() {
    return std::make_unique<PostgresDriver>();
}

}  // namespace cs::store
