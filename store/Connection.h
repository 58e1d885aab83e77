#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "store/Capabilities.h"
#include "store/ConnectionString.h"
#include "store/Error.h"
#include "store/StoreExport.h"
#include "store/Variant.h"

struct sqlite3;
struct pg_conn;

namespace cs::store {

class Query;
class Session;
class Statement;

// The one connection to a store. Its connection string is set by the
// beforeConnect event at every connect; afterConnect prepares the session.
// Transactions are flat: the store itself says whether one is open.
class CS_STORE_EXPORT Connection {
public:
    using Event = std::function<void(Connection&)>;

    Connection();
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    Event beforeConnect;
    Event afterConnect;

    void setConnectionString(const QString& text) { connectionString_ = text; }
    // Only the schema tool may create a missing SQLite file (readable by its
    // owner only); every other opening refuses a file that is not one of our
    // stores before anything is written to it.
    void setCreateIfMissing(bool on) noexcept { createIfMissing_ = on; }

    // Opening runs beforeConnect, opens the store, then runs afterConnect;
    // failures are thrown as Error(Kind::Connection). Opening an open
    // connection does nothing; one the store has dropped is opened anew.
    void setConnected(bool on);
    [[nodiscard]] bool connected() const;

    [[nodiscard]] Backend backend() const;
    // What the server behind the open session can do, learnt when it opened.
    [[nodiscard]] const Capabilities& capabilities() const;
    [[nodiscard]] QString address() const;  // without the password
    // Grows at every open, so statements know to prepare again.
    [[nodiscard]] quint64 generation() const noexcept { return generation_; }

    // Whether the store has a transaction open on this session (Transaction
    // begins and ends them), and a number that grows at every begin, so a
    // Transaction knows whether the open one is still its own.
    [[nodiscard]] bool inTransaction() const;
    [[nodiscard]] quint64 transactionSerial() const noexcept { return transactionSerial_; }
    // Grows as each commit is sent, before its answer: a call during which
    // it did not grow and whose session was lost has nothing committed.
    [[nodiscard]] quint64 commitsSent() const noexcept { return commitsSent_; }
    // How many service calls (CursorScope) run on the connection, one inside another.
    [[nodiscard]] int callsRunning() const noexcept { return callsRunning_; }
    // Rows the store has handed the open session (0 without one): what the
    // reads cost the store, for tests and benchmarks.
    [[nodiscard]] std::uint64_t rowsReceived() const noexcept;

    // Runs a statement without parameters (session setup, schema scripts).
    void execute(const QString& sql, const QString& component = {});
    // Runs a statement once with positional values ("?" markers): strings
    // are 8-bit, numbers integers or floating; returns the rows it changed.
    std::int64_t execute(const QString& sql, const std::vector<Variant>& values,
                         const QString& component);
    // The first column of the first row of a query run once with positional
    // values, in the store's own type (text as an 8-bit string); null when
    // there is no row.
    [[nodiscard]] Variant scalar(const QString& sql, const std::vector<Variant>& values = {},
                                 const QString& component = {});

    // The client library's own handle of an open connection (SQLite's, or
    // libpq's on PostgreSQL), for tests and benchmarks; nullptr on the other store.
    [[nodiscard]] sqlite3* sqliteHandle() const noexcept;
    [[nodiscard]] pg_conn* postgresHandle() const noexcept;

    // Queries whose cursors are still open on the store. They are released
    // before the connection writes or ends a service call (CursorScope), so
    // no read snapshot lingers; another query may read beside them where the
    // store allows it (then both read the same snapshot).
    void claimCursor(Query* q);
    void dropCursor(Query* q) noexcept;
    void releaseCursor() noexcept;
    // Before a query runs: the cursors the store cannot keep beside it are released.
    void makeRoomForReader() noexcept;

    // Time-out of the statements about to run, in seconds; 0 waits without limit.
    void useTimeout(int seconds);

    // Statements made on this connection give their prepared form back before
    // it closes, while the session that holds it is still there.
    void attach(Statement* s);
    void detach(Statement* s) noexcept;

private:
    friend class Statement;
    friend class Transaction;
    friend class CursorScope;
    quint64 beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // The open session; throws Error(Kind::Connection) when there is none.
    [[nodiscard]] Session& session() const;
    void closeSession() noexcept;

    QString connectionString_;
    bool createIfMissing_ = false;
    std::unique_ptr<Session> session_;
    quint64 generation_ = 0;
    quint64 transactionSerial_ = 0;
    quint64 commitsSent_ = 0;
    int callsRunning_ = 0;
    int timeout_ = -1;
    std::vector<Query*> cursors_;
    std::vector<Statement*> statements_;
};

// A service call's reads: it starts on a fresh snapshot, and gives the
// store's cursors back when it ends, so an idle terminal holds no read
// snapshot. Scopes inside one another are one call (callsRunning()).
class CursorScope {
public:
    explicit CursorScope(Connection& c) noexcept : connection_(c) {
        connection_.releaseCursor();
        ++connection_.callsRunning_;
    }
    ~CursorScope() {
        --connection_.callsRunning_;
        connection_.releaseCursor();
    }
    Q_DISABLE_COPY_MOVE(CursorScope)

private:
    Connection& connection_;
};

}  // namespace cs::store
