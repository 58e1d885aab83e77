#include "store/Connection.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>

#include "store/BackendDriver.h"
#include "store/Statement.h"

namespace cs::store {

std::unique_ptr<BackendDriver> BackendDriver::make(Backend backend) {
    return backend == Backend::Sqlite ? makeSqliteDriver() : makePostgresDriver();
}

Connection::Connection()
    : name_(QStringLiteral("controlesenha-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

Connection::~Connection() {
    closeDatabase();
    if (db_.isValid()) {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

void Connection::closeDatabase() noexcept {
    releaseCursor();
    for (Statement* s : statements_) s->dropPrepared();
    sqlite_ = nullptr;
    if (db_.isValid() && db_.isOpen()) db_.close();
}

void Connection::attach(Statement* s) {
    statements_.push_back(s);
}

void Connection::detach(Statement* s) noexcept {
    std::erase(statements_, s);
}

void Connection::setConnected(bool on) {
    if (!on) {
        closeDatabase();
        return;
    }
    if (connected()) return;
    closeDatabase();  // dropped by the store: start over

    if (beforeConnect) beforeConnect(*this);
    const ConnectionString cs = ConnectionString::parse(connectionString_);
    auto driver = BackendDriver::make(cs.backend);
    const QString qtDriver =
        cs.backend == Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!db_.isValid() || db_.driverName() != qtDriver) {
        if (db_.isValid()) {
            db_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
        }
        db_ = QSqlDatabase::addDatabase(qtDriver, name_);
        if (!db_.isValid()) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("the Qt SQL driver %1 is not installed").arg(qtDriver));
        }
    }
    driver->configure(db_, cs, createIfMissing_);
    if (!db_.open()) {
        const QString why = driver->cleanMessage(db_.lastError().text());
        db_.setPassword(QString());
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot connect to %1: %2").arg(cs.redacted(), why),
                    db_.lastError().nativeErrorCode());
    }
    db_.setPassword(QString());  // the driver has used it; keep no copy
    driver_ = std::move(driver);
    if (cs.backend == Backend::Sqlite) {
        const QVariant h = db_.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite_ = *static_cast<sqlite3* const*>(h.constData());
        }
    }
    ++generation_;
    timeout_ = -1;
    try {
        if (afterConnect) afterConnect(*this);
    } catch (...) {
        closeDatabase();
        throw;
    }
}

bool Connection::connected() const {
    return driver_ && db_.isValid() && db_.isOpen() && driver_->alive(db_);
}

void Connection::requireOpen() const {
    if (!driver_ || !db_.isValid() || !db_.isOpen()) {
        throw Error(Error::Kind::Connection, QStringLiteral("the store connection is not open"));
    }
}

Backend Connection::backend() const {
    requireOpen();
    return driver_->backend();
}

QString Connection::address() const {
    try {
        return ConnectionString::parse(connectionString_).redacted();
    } catch (const Error&) {
        return QStringLiteral("(malformed connection string)");
    }
}

bool Connection::inTransaction() const {
    return driver_ && db_.isValid() && db_.isOpen() && driver_->inTransaction(db_);
}

quint64 Connection::beginTransaction() {
    requireOpen();
    execute(driver_->beginStatement(), QStringLiteral("StartTrans"));
    return ++transactionSerial_;
}

void Connection::commitTransaction() {
    try {
        execute(QStringLiteral("COMMIT"), QStringLiteral("CommitTrans"));
    } catch (...) {
        timeout_ = -1;  // a refused commit may have rolled the SET back as well
        throw;
    }
}

void Connection::rollbackTransaction() {
    // A time-out set inside the transaction is undone with it (PostgreSQL
    // rolls SET back): the next statement sets its own again.
    timeout_ = -1;
    execute(QStringLiteral("ROLLBACK"), QStringLiteral("RollbackTrans"));
}

void Connection::execute(const QString& sql, const QString& component) {
    requireOpen();
    releaseCursor();
    QSqlQuery q(db_);
    if (!q.exec(sql)) throw error(q.lastError(), component);
}

Error Connection::sqliteError(const QString& component) const {
    QString text = sqlite_ ? QString::fromUtf8(sqlite3_errmsg(sqlite_)) : QString();
    if (driver_) text = driver_->cleanMessage(text);
    if (text.isEmpty()) text = QStringLiteral("the store reported an error without a message");
    return Error(Error::Kind::Statement, text,
                 sqlite_ ? QString::number(sqlite3_extended_errcode(sqlite_)) : QString(),
                 component);
}

QSqlDatabase& Connection::database() {
    requireOpen();
    return db_;
}

Error Connection::error(const QSqlError& e, const QString& component, Error::Kind kind) const {
    QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    if (driver_) text = driver_->cleanMessage(text);
    if (text.isEmpty()) text = QStringLiteral("the store reported an error without a message");
    return Error(kind, text, e.nativeErrorCode(), component);
}

void Connection::claimCursor(Query* q) {
    if (cursor_ != q) releaseCursor();
    cursor_ = q;
}

void Connection::dropCursor(Query* q) noexcept {
    if (cursor_ == q) cursor_ = nullptr;
}

void Connection::releaseCursor() noexcept {
    if (Query* q = cursor_) {
        cursor_ = nullptr;
        q->releaseCursor();
    }
}

void Connection::useTimeout(int seconds) {
    requireOpen();
    if (seconds == timeout_) return;
    const QString sql = driver_->timeoutStatement(seconds);
    if (!sql.isEmpty()) execute(sql, QStringLiteral("session"));
    timeout_ = seconds;
}

}  // namespace cs::store
