/*
 * Opens a Session through the driver the parsed connection string names, and runs one-off
 * statements, scalars and flat transactions on it. Before reaching the store, most operations
 * release the queries' open cursors, so no read snapshot outlives the query that needed it. Driver
 * errors are thrown again marked with the component that made the call. Closing follows a fixed
 * order: cursors are released, then each attached Statement drops its prepared form, and only then
 * is the session destroyed, because prepared statements must go before the session that made them.
 */
#include "store/Connection.h"

#include <algorithm>
#include <limits>

#include "store/BackendDriver.h"
#include "store/Cp1252.h"
#include "store/Statement.h"

namespace cs::store {

std::unique_ptr<Session> Session::open(const ConnectionString& address,
                                       const OpenOptions& options) {
    switch (address.backend) {
        case Backend::Sqlite:
            return openSqliteSession(address, options);
        case Backend::Postgres:
            return openPostgresSession(address, options);
        case Backend::Odbc:
            return openOdbcSessionThroughModule(address, options);
    }
    // Reached only for a backend value that none of the cases handles.
    throw Error(Error::Kind::Usage, QStringLiteral("unknown store kind"));
}

namespace {

// An Error of a driver call, marked with the component that made it unless
// the driver marked it already.
Error in(const Error& e, const QString& component) {
    // An empty component, or an error the driver already marked, comes back unchanged; otherwise
    // the error is copied with the component added, keeping its kind, message and native code.
    if (component.isEmpty() || !e.component().isEmpty()) return e;
    return Error(e.kind(), e.message(), e.nativeCode(), component);
}

// A statement run once with positional values.
std::unique_ptr<PreparedStatement> runOnce(Session& session, const QString& sql,
                                           const std::vector<Variant>& values) {
    // With no names, each "?" is the next parameter, so two markers and one value throw "the
    // statement takes 2 values, not 1" before anything is prepared.
    const SqlText text(sql);
    if (text.paramCount() != values.size()) {
        throw Error(Error::Kind::Usage, QStringLiteral("the statement takes %1 values, not %2")
                                            .arg(text.paramCount())
                                            .arg(values.size()));
    }
    std::unique_ptr<PreparedStatement> s = session.prepare(text, true);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Variant& v = values[i];
        // Empty and Null both bind null, booleans bind 1 or 0, and strings are converted from
        // Windows-1252 to UTF-8; any other type is refused as a usage error.
        switch (v.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                s->bindNull(i);
                break;
            case Variant::Type::Boolean:
                s->bindInteger(i, v.asBool() ? 1 : 0);
                break;
            case Variant::Type::Integer:
                s->bindInteger(i, v.asInt());
                break;
            case Variant::Type::Float:
                s->bindReal(i, v.asDouble());
                break;
            case Variant::Type::String:
                s->bindText(i, cp1252::toUtf8(v.asString()));
                break;
            default:
                throw Error(Error::Kind::Usage,
                            QStringLiteral("a statement value cannot be %1")
                                .arg(QLatin1String(Variant::typeName(v.type()))));
        }
    }
    // A row limit of 0 means all rows; the caller reads rows or rowsChanged from the statement
    // returned.
    s->execute(0);
    return s;
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() {
    closeSession();
}

void Connection::closeSession() noexcept {
    // Releasing first lets each query keep its current row while the session still exists.
    releaseCursor();
    for (Statement* s : statements_) s->dropPrepared();
    session_.reset();
}

void Connection::attach(Statement* s) {
    statements_.push_back(s);
}

void Connection::detach(Statement* s) noexcept {
    std::erase(statements_, s);
}

void Connection::setConnected(bool on) {
    if (!on) {
        closeSession();
        return;
    }
    if (connected()) return;
    // A session that exists but is no longer alive is torn down before the new one opens.
    closeSession();  // dropped by the store: start over

    if (beforeConnect) beforeConnect(*this);
    const ConnectionString cs = ConnectionString::parse(connectionString_);
    session_ = Session::open(cs, {createIfMissing_});
    // The new generation makes statements prepare again, and -1 makes the next useTimeout send its
    // value to the new session.
    ++generation_;
    timeout_ = -1;
    try {
        if (afterConnect) afterConnect(*this);
    } catch (...) {
        // A failing afterConnect leaves the connection closed rather than open and only partly set
        // up.
        closeSession();
        throw;
    }
}

bool Connection::connected() const {
    return session_ && session_->alive();
}

Session& Connection::session() const {
    if (!session_) {
        throw Error(Error::Kind::Connection, QStringLiteral("the store connection is not open"));
    }
    return *session_;
}

Backend Connection::backend() const {
    return session().backend();
}

const Capabilities& Connection::capabilities() const {
    return session().capabilities();
}

QString Connection::address() const {
    try {
        return ConnectionString::parse(connectionString_).redacted();
    } catch (const Error&) {
        // A placeholder is returned instead of throwing, so this can be used when reporting an
        // error.
        return QStringLiteral("(malformed connection string)");
    }
}

bool Connection::inTransaction() const {
    return session_ && session_->inTransaction();
}

std::uint64_t Connection::rowsReceived() const noexcept {
    return session_ ? session_->rowsReceived() : 0;
}

quint64 Connection::beginTransaction() {
    Session& s = session();
    releaseCursor();
    const QString component = QStringLiteral("StartTrans");
    try {
        s.begin(component);
    } catch (const Error& e) {
        throw in(e, component);
    }
    // The serial grows only after the begin succeeded, so a failed begin leaves the previous
    // serial in place.
    return ++transactionSerial_;
}

void Connection::commitTransaction() {
    Session& s = session();
    releaseCursor();
    // This is counted before the commit is sent, so a commit whose answer never arrives still
    // counts as sent.
    ++commitsSent_;
    try {
        s.commit();
    } catch (const Error& e) {
        timeout_ = -1;  // a refused commit may have rolled the SET back as well
        throw in(e, QStringLiteral("CommitTrans"));
    }
}

void Connection::rollbackTransaction() {
    // A time-out set inside the transaction is undone with it (PostgreSQL
    // rolls SET back): the next statement sets its own again.
    timeout_ = -1;
    Session& s = session();
    releaseCursor();
    try {
        s.rollback();
    } catch (const Error& e) {
        throw in(e, QStringLiteral("RollbackTrans"));
    }
}

void Connection::execute(const QString& sql, const QString& component) {
    Session& s = session();
    releaseCursor();
    try {
        s.execute(sql);
    } catch (const Error& e) {
        throw in(e, component);
    }
}

std::int64_t Connection::execute(const QString& sql, const std::vector<Variant>& values,
                                 const QString& component) {
    Session& s = session();
    releaseCursor();
    try {
        return runOnce(s, sql, values)->rowsChanged();
    } catch (const Error& e) {
        throw in(e, component);
    }
}

Variant Connection::scalar(const QString& sql, const std::vector<Variant>& values,
                           const QString& component) {
    Session& s = session();
    releaseCursor();
    try {
        const std::unique_ptr<PreparedStatement> st = runOnce(s, sql, values);
        // No row, or a row with no columns, gives null.
        if (!st->next() || st->columnCount() == 0) return Variant::null();
        Variant v = Variant::null();
        switch (st->kind(0)) {
            case CellKind::Null:
                break;
            case CellKind::Integer: {
                const std::int64_t i = st->integer(0);
                // A value that fits 32 bits becomes an integer Variant; 3000000000 does not, so it
                // comes back as the double 3.0e9.
                v = i >= std::numeric_limits<std::int32_t>::min() &&
                            i <= std::numeric_limits<std::int32_t>::max()
                        ? Variant(static_cast<std::int32_t>(i))
                        : Variant(static_cast<double>(i));
                break;
            }
            case CellKind::Real:
                v = Variant(st->real(0));
                break;
            case CellKind::Text:
                v = Variant(cp1252::fromUtf8(st->text(0)));
                break;
        }
        // The statement is closed before returning; on an error it is freed when the unique_ptr
        // goes.
        st->close();
        return v;
    } catch (const Error& e) {
        throw in(e, component);
    }
}

sqlite3* Connection::sqliteHandle() const noexcept {
    return session_ ? static_cast<sqlite3*>(session_->sqliteHandle()) : nullptr;
}

pg_conn* Connection::postgresHandle() const noexcept {
    return session_ ? static_cast<pg_conn*>(session_->postgresHandle()) : nullptr;
}

void Connection::claimCursor(Query* q) {
    // On a store without concurrent reads (libpq) every open cursor is released before this query
    // is registered; a query already in the list is not added twice.
    makeRoomForReader();
    if (std::find(cursors_.begin(), cursors_.end(), q) == cursors_.end()) cursors_.push_back(q);
}

void Connection::dropCursor(Query* q) noexcept {
    std::erase(cursors_, q);
}

void Connection::releaseCursor() noexcept {
    while (!cursors_.empty()) {
        // Cursors are released from the last claimed to the first, and each is taken off the list
        // before its own releaseCursor runs.
        Query* q = cursors_.back();
        cursors_.pop_back();
        q->releaseCursor();
    }
}

void Connection::makeRoomForReader() noexcept {
    // Without a session, no concurrent reads are assumed and all cursors are released.
    if (!session_ || !session_->concurrentReads()) releaseCursor();
}

void Connection::useTimeout(int seconds) {
    Session& s = session();
    // The timeout is sent only when it differs from the last one sent; -1 after a connect, a
    // rollback or a failed commit forces it to be sent again.
    if (seconds == timeout_) return;
    s.setTimeout(seconds);
    timeout_ = seconds;
}

}  // namespace cs::store
