#include "store/StoreCopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>

#include "store/Schema.h"
#include "store/SqliteFile.h"
#include "store/Statement.h"
#include "store/StatementTexts.h"

namespace cs::store {
namespace {

using sqlite::DatabaseHandle;
using sqlite::StatementHandle;

QString problemText(CopyProblem problem) {
    switch (problem) {
        case CopyProblem::NotSqlite:
            return QStringLiteral("the store is not an SQLite file");
        case CopyProblem::TargetTaken:
            return QStringLiteral("the file exists already");
        case CopyProblem::Missing:
            return QStringLiteral("there is no such file");
        case CopyProblem::NotAFile:
            return QStringLiteral("it is not a file");
        case CopyProblem::Unreadable:
            return QStringLiteral("it cannot be read");
        case CopyProblem::NotDatabase:
            return QStringLiteral("it is not an SQLite database, or it is damaged");
        case CopyProblem::NotOurs:
            return QStringLiteral("it is not a password store of this version");
        case CopyProblem::SameFile:
            return QStringLiteral("it is the store itself");
    }
    return {};
}

// SQLite's last failure on db as an Error that names the file.
Error failure(sqlite3* db, const QString& path) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(db)).section(u'\n', 0, 0).trimmed();
    return Error(Error::Kind::Connection, QStringLiteral("store file %1: %2").arg(path, text),
                 QString::number(sqlite3_extended_errcode(db)));
}

// Opens a file read-only without writing a byte to it or beside it (see
// SqliteDriver.cpp): as it is, or with the frames of its -wal file read
// through its -shm file.
DatabaseHandle openReadOnly(const QString& path) {
    const QFileInfo wal(path + QStringLiteral("-wal"));
    int rc = SQLITE_OK;
    DatabaseHandle db = sqlite::openReadOnly(path, wal.isFile() && wal.size() > 0, rc);
    if (rc != SQLITE_OK) throw CopyRefused(CopyProblem::NotDatabase, path);
    return db;
}

// The first row of a statement on a raw handle, each column as text; empty
// when the statement fails or gives no row.
std::optional<std::vector<std::string>> firstRow(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &raw, nullptr) !=
        SQLITE_OK) {
        return std::nullopt;
    }
    const StatementHandle st(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
        row.emplace_back(p != nullptr ? p : "");
    }
    return row;
}

std::optional<StoreContents> contentsOf(sqlite3* db) {
    const auto row = firstRow(db, texts::storeContents().text);
    if (!row || row->size() != 3) return std::nullopt;
    return StoreContents{std::stoll((*row)[0]), std::stoll((*row)[1]), std::stoll((*row)[2]), 0};
}

// Runs a backup to its end. Another connection's write lock on the
// destination, or a write of the source's own connection, is waited out.
void runBackup(sqlite3* destination, sqlite3* source, const QString& path) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (backup == nullptr) throw failure(destination, path);
    int rc = SQLITE_OK;
    for (int waited = 0;; waited += 50) {
        // All pages in one step: the copy is one snapshot of the source,
        // never restarted by a terminal's write.
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= 30000) break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw failure(destination, path);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

sqlite3* liveHandle(Connection& live, const QString& path) {
    sqlite3* db = live.sqliteHandle();
    if (db == nullptr) throw CopyRefused(CopyProblem::NotSqlite, path);
    // No read of ours keeps an older snapshot open across the copy.
    live.releaseCursor();
    if (live.inTransaction()) {
        throw Error(Error::Kind::Usage, QStringLiteral("a store is copied outside a transaction"));
    }
    return db;
}

}  // namespace

CopyRefused::CopyRefused(CopyProblem problem, const QString& path)
    : Error(Kind::Connection, QStringLiteral("%1: %2").arg(path, problemText(problem))),
      problem_(problem),
      path_(path) {}

QString sqliteStorePath(const Connection& live) {
    sqlite3* db = live.sqliteHandle();
    if (db == nullptr) return {};
    const char* name = sqlite3_db_filename(db, "main");
    return name != nullptr ? QFile::decodeName(name) : QString();
}

StoreContents backupSqlite(Connection& live, const QString& target) {
    sqlite3* source = liveHandle(live, target);
    const QByteArray name = QFile::encodeName(target);
    // Private from its first byte: it holds every operator's password encodings.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST) throw CopyRefused(CopyProblem::TargetTaken, target);
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot create %1: %2")
                        .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
    (void)::fchmod(fd, 0600);  // whatever the umask
    ::close(fd);

    // A copy that did not complete is not left behind as if it had.
    struct Partial {
        QString path;
        bool done = false;
        ~Partial() {
            if (done) return;
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } partial{target};

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHandle copy(raw);
    if (rc != SQLITE_OK) throw failure(raw, target);
    sqlite3_busy_timeout(raw, 10000);
    runBackup(raw, source, target);
    // One file, whatever the live store's journal: it may be moved or copied alone.
    if (sqlite3_exec(raw, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw failure(raw, target);
    }
    const std::optional<StoreContents> contents = contentsOf(raw);
    if (!contents) throw failure(raw, target);
    copy.reset();
    partial.done = true;
    StoreContents result = *contents;
    result.bytes = QFileInfo(target).size();
    return result;
}

StoreFile inspectStoreFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) throw CopyRefused(CopyProblem::Missing, path);
    if (!info.isFile()) throw CopyRefused(CopyProblem::NotAFile, path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw CopyRefused(CopyProblem::Unreadable, path);
    static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
    if (!f.read(16).startsWith(QByteArray(kMagic, sizeof kMagic))) {
        throw CopyRefused(CopyProblem::NotDatabase, path);
    }
    f.close();
    const DatabaseHandle db = openReadOnly(path);
    const auto check = firstRow(db.get(), QStringLiteral("PRAGMA quick_check"));
    if (!check || check->empty() || check->front() != "ok") {
        throw CopyRefused(CopyProblem::NotDatabase, path);
    }
    const auto tables = firstRow(db.get(), schemaProbe(Dialect::Sqlite));
    if (!tables || tables->empty() || tables->front() != std::to_string(kSchemaTables)) {
        throw CopyRefused(CopyProblem::NotOurs, path);
    }
    // The event trail came with a later schema than the first tables.
    const std::optional<StoreContents> contents = contentsOf(db.get());
    if (!contents) throw CopyRefused(CopyProblem::NotOurs, path);
    StoreFile file;
    file.contents = *contents;
    file.contents.bytes = info.size();
    if (const auto fp = firstRow(db.get(), texts::siteKeyFingerprint().text); fp && !fp->empty()) {
        file.fingerprint = fp->front();
    }
    return file;
}

void restoreSqlite(Connection& live, const QString& source) {
    sqlite3* destination = liveHandle(live, source);
    if (sameFile(source, sqliteStorePath(live))) throw CopyRefused(CopyProblem::SameFile, source);
    const DatabaseHandle from = openReadOnly(source);
    runBackup(destination, from.get(), sqliteStorePath(live));
}

QStringList integrityProblems(Connection& live) {
    if (live.capabilities().dialect != Dialect::Sqlite || live.sqliteHandle() == nullptr) return {};
    Query q(live, texts::integrityCheck());
    QStringList problems;
    for (q.open(); !q.eof(); q.next()) {
        const QString line = QString::fromStdString(q.fieldText(u"integrity_check"));
        if (line != QLatin1String("ok")) problems << line;
    }
    q.close();
    return problems;
}

}  // namespace cs::store
