#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <memory>

// What the store's SQLite code shares (the driver, the copy): handles that
// close themselves, and a file opened without writing a byte to it or beside
// it. Inside the store only.
namespace cs::store::sqlite {

struct CloseDatabase {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// "file:" and the path with everything but the unreserved characters escaped.
[[nodiscard]] QByteArray fileUri(const QString& path);

// The file opened read-only: immutable=1 reads it as it is, without a lock,
// a -shm file or a look at a journal; withWal reads the frames of its -wal
// file through the -shm file (readonly_shm) without writing it, and the
// connection neither checkpoints nor removes them. SQLite's result in rc;
// the handle (if any) is returned either way, for its error message.
[[nodiscard]] DatabaseHandle openReadOnly(const QString& path, bool withWal, int& rc);

}  // namespace cs::store::sqlite
