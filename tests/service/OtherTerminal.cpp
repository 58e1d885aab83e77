/*
 * Opens a second, separate connection to a test store through the SQLite or libpq C interface, and
 * uses it on a background thread to hold the store's write lock. RawConnection picks its engine
 * when it is built, and exec and scalar branch on which handle is non-null. LockHolder's
 * constructor and its thread share holding_, release_, done_ and error_ under one mutex and
 * condition variable. The constructor returns once the lock is held, or throws the thread's error.
 * After that, release(), the end of holdFor or the destructor lets the thread commit.
 */
#include "tests/service/OtherTerminal.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

#include "store/ConnectionString.h"

namespace cs::test {

// For SQLite the native URL is parsed only for its file path, which is opened read-write without
// create, so a missing file fails instead of yielding an empty database.
RawConnection::RawConnection(const TestStore& store) : kind_(store.engine()) {
    const QString url = store.nativeUrl();
    if (kind_ == StoreKind::Sqlite) {
        const store::ConnectionString cs = store::ConnectionString::parse(url);
        if (sqlite3_open_v2(cs.path.toStdString().c_str(), &lite_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 gives a handle even on failure, and that handle must be closed; the
            // message is copied first because it lives inside the handle.
            const std::string why = sqlite3_errmsg(lite_);
            sqlite3_close(lite_);
            throw std::runtime_error("other terminal: " + why);
        }
        // With a 10-second busy timeout this connection waits on another connection's lock instead
        // of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(lite_, 10000);
    } else {
        connectPostgres(url.toStdString());
    }
}

RawConnection::RawConnection(const std::string& postgresUrl) : kind_(StoreKind::Postgres) {
    connectPostgres(postgresUrl);
}

// PQconnectdb returns a handle even when connecting fails, so it is freed and nulled after its
// message is copied.
void RawConnection::connectPostgres(const std::string& url) {
    pg_ = PQconnectdb(url.c_str());
    if (PQstatus(pg_) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(pg_);
        PQfinish(pg_);
        pg_ = nullptr;
        throw std::runtime_error("other terminal: " + why);
    }
}

RawConnection::~RawConnection() {
    if (lite_ != nullptr) sqlite3_close_v2(lite_);
    if (pg_ != nullptr) PQfinish(pg_);
}

// Result rows are discarded; on PostgreSQL a statement that returns rows counts as success as
// well.
void RawConnection::exec(const std::string& sql) {
    if (lite_ != nullptr) {
        char* msg = nullptr;
        if (sqlite3_exec(lite_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string why = msg != nullptr ? msg : "unknown";
            sqlite3_free(msg);
            throw std::runtime_error("other terminal: " + why + " in " + sql);
        }
        return;
    }
    PGresult* r = PQexec(pg_, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    // The message is copied before PQclear frees the result it points into.
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        throw std::runtime_error("other terminal: " + why + " in " + sql);
    }
}

// Only the first row is stepped: "SELECT COUNT(*) FROM OPERADOR" with 3 rows gives "3", while no
// row or a NULL gives "".
std::string RawConnection::scalar(const std::string& sql) {
    if (lite_ != nullptr) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(lite_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("other terminal: ") + sqlite3_errmsg(lite_));
        }
        std::string out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        // The statement is finalized before the error check so it is freed on both paths;
        // SQLITE_DONE means no row and is not an error.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw std::runtime_error(std::string("other terminal: ") + sqlite3_errmsg(lite_));
        }
        return out;
    }
    PGresult* r = PQexec(pg_, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("other terminal: " + why);
    }
    std::string out = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
}

// The thread reads store only before it sets holding_ or done_, and the constructor waits for one
// of those, so the reference stays valid.
LockHolder::LockHolder(const TestStore& store, std::chrono::milliseconds holdFor) {
    thread_ = std::thread([this, &store, holdFor] {
        try {
            RawConnection c(store);
            if (onSqlite(store.kind())) {
                c.exec("BEGIN IMMEDIATE");
            } else {
                c.exec("BEGIN");
                // EXCLUSIVE mode still admits plain reads but blocks writes and row locks on both
                // tables until COMMIT.
                c.exec("LOCK TABLE OPERADOR, CONTROLSENHA IN EXCLUSIVE MODE");
            }
            std::unique_lock lock(mutex_);
            holding_ = true;
            changed_.notify_all();
            // The wait ends on release() or after holdFor, whichever comes first; the mutex is
            // dropped before COMMIT so release() and released() never wait on the store.
            changed_.wait_for(lock, holdFor, [this] { return release_; });
            lock.unlock();
            c.exec("COMMIT");
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex_);
            error_ = e.what();
        }
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    // If done_ is set without holding_, the thread failed before it got the lock.
    changed_.wait(lock, [this] { return holding_ || done_; });
    if (!holding_) {
        lock.unlock();
        thread_.join();
        throw std::runtime_error("lock holder: " + error_);
    }
}

// Releasing first keeps the join from waiting out the whole holdFor.
LockHolder::~LockHolder() {
    release();
    if (thread_.joinable()) thread_.join();
}

void LockHolder::release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    changed_.notify_all();
}

// Joining first blocks until the thread has committed or failed; a recorded error, including one
// from COMMIT, gives false.
bool LockHolder::released() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return done_ && error_.empty();
}

}  // namespace cs::test
