#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

#include "store/Connection.h"
#include "store/Error.h"
#include "store/StoreExport.h"

// Copies of an SQLite store taken and put back while terminals keep working,
// through SQLite's online backup (a file copy of a store in write-ahead mode
// can tear), and the store's own integrity check.
namespace cs::store {

// What a copy of a store holds.
struct StoreContents {
    std::int64_t operators = 0;
    std::int64_t historyRows = 0;
    std::int64_t events = 0;
    std::int64_t bytes = 0;  // the file's size
};

// Why a copy was not taken or not put back, in the order they are checked.
enum class CopyProblem {
    NotSqlite,    // the live store is not an SQLite file (a server, or one behind ODBC)
    TargetTaken,  // the copy's path names a file already
    Missing,      // no file at the path
    NotAFile,     // a folder or a device
    Unreadable,   // this user may not read it
    NotDatabase,  // not an SQLite database
    NotOurs,      // an SQLite database without every password-control table
    SameFile,     // the live store itself
};

// A refusal: nothing was written. Its text is English and names the path;
// the tool words it from the problem.
class CS_STORE_EXPORT CopyRefused : public Error {
public:
    CopyRefused(CopyProblem problem, const QString& path);
    [[nodiscard]] CopyProblem problem() const noexcept { return problem_; }
    [[nodiscard]] const QString& path() const noexcept { return path_; }

private:
    CopyProblem problem_;
    QString path_;
};

// The live SQLite store's file, as SQLite names it (absolute).
[[nodiscard]] CS_STORE_EXPORT QString sqliteStorePath(const Connection& live);

// Copies the live store into a new file at target, made readable by its owner
// only from its creation, as one consistent snapshot: terminals keep reading
// and writing while it is taken. The copy is a single file (no write-ahead
// log beside it). Refuses a target that exists. A failure half-way removes
// the partial copy.
CS_STORE_EXPORT StoreContents backupSqlite(Connection& live, const QString& target);

// A file offered as a store: what it holds and the fingerprint of its site
// key (none when it has not recorded one). Read without writing to it or
// beside it. Throws CopyRefused when it is not one of our stores.
struct StoreFile {
    std::optional<std::string> fingerprint;
    StoreContents contents;
};
[[nodiscard]] CS_STORE_EXPORT StoreFile inspectStoreFile(const QString& path);

// Replaces the live store's contents with the file's, in one write of the
// live database: other connections, in write-ahead mode or not, see the new
// contents at their next statement. Checks nothing of the file's meaning
// (inspectStoreFile does); refuses the live file itself.
CS_STORE_EXPORT void restoreSqlite(Connection& live, const QString& source);

// SQLite's integrity check of the live store: its first problems, empty when
// it finds none. Nothing on other stores.
[[nodiscard]] CS_STORE_EXPORT QStringList integrityProblems(Connection& live);

}  // namespace cs::store
