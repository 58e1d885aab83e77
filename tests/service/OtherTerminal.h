#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/TestStore.h"

struct sqlite3;
struct pg_conn;

namespace cs::test {

// Another terminal's connection to a test store, through the stores' own C
// interfaces so it can live on any thread. Throws std::runtime_error with
// the store's message when a statement fails.
class RawConnection {
public:
    explicit RawConnection(const TestStore& store);
    // A PostgreSQL connection string in libpq's URI form.
    explicit RawConnection(const std::string& postgresUrl);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void exec(const std::string& sql);
    // The first column of the first row, "" for null or no row.
    [[nodiscard]] std::string scalar(const std::string& sql);

private:
    void connectPostgres(const std::string& url);

    StoreKind kind_;
    sqlite3* lite_ = nullptr;
    pg_conn* pg_ = nullptr;
};

// Holds the write lock of the store (SQLite: BEGIN IMMEDIATE; PostgreSQL:
// every OPERADOR and CONTROLSENHA row and table locked) from another terminal
// on a thread of its own, until release() or until holdFor has passed.
class LockHolder {
public:
    LockHolder(const TestStore& store, std::chrono::milliseconds holdFor);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void release();
    // True once the lock was given back by committing.
    [[nodiscard]] bool released();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool release_ = false;
    bool done_ = false;
    std::string error_;
    std::thread thread_;
};

}  // namespace cs::test
