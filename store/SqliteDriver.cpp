#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "store/BackendDriver.h"
#include "store/Cp1252.h"
#include "store/Error.h"
#include "store/PrivateFile.h"
#include "store/Schema.h"
#include "store/SqliteFile.h"

namespace cs::store {
namespace {

using sqlite::DatabaseHandle;
using sqlite::StatementHandle;

// Access as the process's effective user, as the store file will be opened.
bool accessible(const QString& path, int mode) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// Failures that are about the file itself, rather than a statement.
bool aboutTheFile(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

// An Error for SQLite's last failure on db (or for a code, without one);
// failures of the file name it.
Error failure(sqlite3* db, int code, const QString& path,
              Error::Kind kind = Error::Kind::Statement) {
    if (db != nullptr) code = sqlite3_extended_errcode(db);
    QString text = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code))
                       .section(QLatin1Char('\n'), 0, 0)
                       .trimmed();
    if (text.isEmpty()) text = QStringLiteral("the store reported an error without a message");
    if (aboutTheFile(code)) text = QStringLiteral("store file %1: %2").arg(path, text);
    return Error(kind, text, QString::number(code));
}

bool holdsBytes(const QString& path) {
    const QFileInfo f(path);
    return f.isFile() && f.size() > 0;
}

// How many of the password-control tables the database shows, read without
// writing a byte to it or beside it: immutable=1 reads the file as it is,
// without a lock, a -shm file or a look at a journal; with the frames of its
// -wal file, readonly_shm reads them through the -shm file without writing
// it, and a read-only connection neither checkpoints nor removes them.
// -1 when the frames cannot be read that way (no -shm file beside them).
int storeTables(const QString& path, bool withWal) {
    int rc = SQLITE_OK;
    const DatabaseHandle probe = sqlite::openReadOnly(path, withWal, rc);
    sqlite3* raw = probe.get();
    if (rc != SQLITE_OK) {
        if (withWal) return -1;
        throw failure(raw, rc, path, Error::Kind::Connection);
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = schemaProbe(Dialect::Sqlite).toUtf8();
    if (sqlite3_prepare_v2(raw, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) !=
        SQLITE_OK) {
        if (withWal) return -1;
        throw failure(raw, SQLITE_ERROR, path, Error::Kind::Connection);
    }
    const StatementHandle count(st);
    if (sqlite3_step(st) != SQLITE_ROW) {
        if (withWal) return -1;
        throw failure(raw, SQLITE_ERROR, path, Error::Kind::Connection);
    }
    return sqlite3_column_int(st, 0);
}

// A file that is not one of our stores (not a database, another program's
// database, and an empty file unless the schema tool is making a store) is
// refused before anything is written to it: no journal-mode switch, no
// checkpoint of its -wal file, no new file beside it.
void requireStore(const QString& path, bool initialising) {
    const QString fix = initialising
                            ? QStringLiteral("init makes a store only in a new or empty file")
                            : QStringLiteral("create a store with 'controlesenha init'");
    const auto notOurs = [&](const QString& why) {
        return Error(Error::Kind::Connection,
                     QStringLiteral("store file %1 %2 (%3)").arg(path, why, fix));
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("store file %1 cannot be read: %2").arg(path, f.errorString()));
    }
    if (f.size() == 0) {
        if (initialising) return;
        throw notOurs(QStringLiteral("is empty: it is not a password store"));
    }
    static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
    const QByteArray header = f.read(100);
    if (!header.startsWith(QByteArray(kMagic, sizeof kMagic))) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("store file %1: file is not a database").arg(path));
    }
    f.close();
    // A store made by createSchema() says so in its header (big-endian, at 68).
    const auto byte = [&](int i) { return static_cast<quint32>(static_cast<quint8>(header[i])); };
    if (header.size() == 100 &&
        (byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71)) == kSqliteApplicationId) {
        return;
    }
    // A store made by hand from the script has no such mark: its tables tell,
    // and those of a store in write-ahead mode may still be only in its -wal file.
    int tables = storeTables(path, false);
    if (tables != kSchemaTables && holdsBytes(path + QStringLiteral("-wal"))) {
        tables = storeTables(path, true);
    }
    if (tables != kSchemaTables) {
        throw notOurs(QStringLiteral("is not a password store: it has no password-control tables"));
    }
}

// One value of a row, copied as SQLite holds it, so the row stays readable
// after the cursor is given back.
struct Cell {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::size_t at = 0;  // text or blob: its bytes in the row's buffer
    std::size_t size = 0;
};

class SqliteStatement final : public PreparedStatement {
public:
    SqliteStatement(sqlite3* db, const QString& path, StatementHandle stmt, const SqlText& sql,
                    std::uint64_t& rows)
        : db_(db), path_(path), stmt_(std::move(stmt)), slots_(sql.paramCount()), rows_(rows) {
        for (const SqlText::Marker& m : sql.markers()) {
            int index = static_cast<int>(m.param) + 1;
            if (!sql.positional()) {
                const QByteArray name = sql.text().mid(m.at, m.length).toUtf8();
                index = sqlite3_bind_parameter_index(stmt_.get(), name.constData());
            }
            std::vector<int>& s = slots_[m.param];
            if (index > 0 && std::find(s.begin(), s.end(), index) == s.end()) s.push_back(index);
        }
    }

    void bindNull(std::size_t param) override {
        for (const int at : slots_[param]) check(sqlite3_bind_null(stmt_.get(), at));
    }
    void bindText(std::size_t param, std::string_view utf8) override {
        for (const int at : slots_[param]) {
            check(sqlite3_bind_text(stmt_.get(), at, utf8.data(), static_cast<int>(utf8.size()),
                                    SQLITE_TRANSIENT));
        }
    }
    void bindInteger(std::size_t param, std::int64_t value) override {
        for (const int at : slots_[param]) check(sqlite3_bind_int64(stmt_.get(), at, value));
    }
    void bindReal(std::size_t param, double value) override {
        for (const int at : slots_[param]) check(sqlite3_bind_double(stmt_.get(), at, value));
    }
    void bindDateTime(std::size_t param, datetime::DayCount value) override {
        bindText(param, datetime::toStoreText8(value));
    }

    void execute(std::size_t) override {
        close();
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            ++rows_;
            waiting_ = true;
            return;
        }
        if (rc != SQLITE_DONE) {
            const Error e = failure(db_, rc, path_);
            sqlite3_reset(stmt_.get());
            throw e;
        }
        changed_ = sqlite3_changes64(db_);
        sqlite3_reset(stmt_.get());
    }

    bool next() override {
        copied_ = false;
        kinds_.assign(kinds_.size(), -1);
        if (waiting_) {  // the row execute() stepped to
            waiting_ = false;
            onRow_ = true;
            kinds_.assign(static_cast<std::size_t>(sqlite3_column_count(stmt_.get())), -1);
            return true;
        }
        if (!onRow_) return false;
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            ++rows_;
            return true;
        }
        onRow_ = false;
        if (rc == SQLITE_DONE) {
            sqlite3_reset(stmt_.get());
            return false;
        }
        const Error e = failure(db_, rc, path_);
        sqlite3_reset(stmt_.get());
        throw e;
    }

    void release() noexcept override {
        if (onRow_) {
            // The current row, copied before the cursor goes; values keep
            // their storage class, and numbers get a text form when asked.
            copied_ = true;
            buffer_.clear();
            snapshot_.resize(kinds_.size());
            for (std::size_t i = 0; i < snapshot_.size(); ++i) {
                Cell& c = snapshot_[i];
                const int col = static_cast<int>(i);
                c.type = kinds_[i] >= 0 ? kinds_[i] : sqlite3_column_type(stmt_.get(), col);
                if (c.type == SQLITE_INTEGER) {
                    c.integer = sqlite3_column_int64(stmt_.get(), col);
                } else if (c.type == SQLITE_FLOAT) {
                    c.real = sqlite3_column_double(stmt_.get(), col);
                } else if (c.type != SQLITE_NULL) {
                    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_.get(), col));
                    c.size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col));
                    c.at = buffer_.size();
                    if (p != nullptr) buffer_.append(p, c.size);
                }
            }
        }
        if (onRow_ || waiting_) sqlite3_reset(stmt_.get());
        onRow_ = false;
        waiting_ = false;
    }

    void close() noexcept override {
        if (onRow_ || waiting_) sqlite3_reset(stmt_.get());
        onRow_ = false;
        waiting_ = false;
        copied_ = false;
    }

    std::int64_t rowsChanged() override { return changed_; }

    std::size_t columnCount() override {
        return static_cast<std::size_t>(sqlite3_column_count(stmt_.get()));
    }
    QString columnName(std::size_t column) override {
        return QString::fromUtf8(sqlite3_column_name(stmt_.get(), static_cast<int>(column)));
    }
    FieldType columnType(std::size_t column) override {
        const char* decl = sqlite3_column_decltype(stmt_.get(), static_cast<int>(column));
        const QString type = QString::fromUtf8(decl != nullptr ? decl : "").toUpper();
        if (type.contains(QLatin1String("INT"))) return FieldType::Integer;
        if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUB")) ||
            type.contains(QLatin1String("FLOA"))) {
            return FieldType::Float;
        }
        return FieldType::String;
    }

    CellKind kind(std::size_t column) override {
        int type = SQLITE_NULL;
        if (copied_) {
            type = snapshot_[column].type;
        } else if (onRow_) {
            // Asked before any conversion of the value, and kept for the row.
            int& known = kinds_[column];
            if (known < 0) known = sqlite3_column_type(stmt_.get(), static_cast<int>(column));
            type = known;
        }
        switch (type) {
            case SQLITE_NULL:
                return CellKind::Null;
            case SQLITE_INTEGER:
                return CellKind::Integer;
            case SQLITE_FLOAT:
                return CellKind::Real;
            default:
                return CellKind::Text;
        }
    }
    std::string_view text(std::size_t column) override {
        if (copied_) {
            const Cell& c = snapshot_[column];
            switch (c.type) {
                case SQLITE_NULL:
                    return {};
                case SQLITE_INTEGER: {
                    char buf[24];
                    scratch_.assign(buf, std::to_chars(buf, buf + sizeof buf, c.integer).ptr);
                    return scratch_;
                }
                case SQLITE_FLOAT: {
                    char buf[40];
                    sqlite3_snprintf(sizeof buf, buf, "%!.15g", c.real);  // SQLite's own text
                    scratch_ = buf;
                    return scratch_;
                }
                default:
                    return std::string_view(buffer_).substr(c.at, c.size);
            }
        }
        if (!onRow_) return {};
        // A number read as text keeps its storage class (SQLite adds a text
        // form to the value), so the class need not be asked first.
        const int col = static_cast<int>(column);
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col));
        if (p == nullptr) return {};  // null
        return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col))};
    }
    std::int64_t integer(std::size_t column) override {
        if (copied_) {
            const Cell& c = snapshot_[column];
            if (c.type == SQLITE_INTEGER) return c.integer;
            if (c.type == SQLITE_FLOAT) return static_cast<std::int64_t>(c.real);
            const std::string_view t = text(column);
            std::int64_t v = 0;
            (void)std::from_chars(t.data(), t.data() + t.size(), v);
            return v;
        }
        (void)kind(column);
        return sqlite3_column_int64(stmt_.get(), static_cast<int>(column));
    }
    double real(std::size_t column) override {
        if (copied_) {
            const Cell& c = snapshot_[column];
            if (c.type == SQLITE_INTEGER) return static_cast<double>(c.integer);
            if (c.type == SQLITE_FLOAT) return c.real;
            const std::string_view t = text(column);
            double v = 0;
            (void)std::from_chars(t.data(), t.data() + t.size(), v);
            return v;
        }
        (void)kind(column);
        return sqlite3_column_double(stmt_.get(), static_cast<int>(column));
    }
    datetime::DayCount dateTime(std::size_t column) override {
        return datetime::fromStoreUtf8(text(column));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw failure(db_, rc, path_);
    }

    sqlite3* db_;
    QString path_;
    StatementHandle stmt_;
    std::vector<std::vector<int>> slots_;  // SQLite's numbers of each parameter
    std::vector<int> kinds_;               // the current row's storage classes, -1: not asked
    std::vector<Cell> snapshot_;           // the current row after release()
    std::string buffer_;                   // the copied row's text and blobs
    std::string scratch_;                  // a copied number's text form
    bool copied_ = false;                  // the current row is snapshot_
    std::int64_t changed_ = 0;
    bool waiting_ = false;  // execute() stepped to a first row that next() has not given
    bool onRow_ = false;    // the statement stands on a row
    std::uint64_t& rows_;   // the session's count of rows stepped to
};

class SqliteSession final : public Session {
public:
    SqliteSession(DatabaseHandle db, QString path) : db_(std::move(db)), path_(std::move(path)) {}

    Backend backend() const noexcept override { return Backend::Sqlite; }
    const Capabilities& capabilities() const noexcept override {
        static constexpr Capabilities kSqlite{.dialect = Dialect::Sqlite, .immediateBegin = true};
        return kSqlite;
    }
    bool alive() noexcept override { return db_ != nullptr; }
    bool inTransaction() noexcept override { return sqlite3_get_autocommit(db_.get()) == 0; }

    // Write transactions take the write lock up front, so two terminals that
    // change passwords at once queue on the busy time-out instead of one of
    // them failing half-way through.
    void begin(const QString&) override { run("BEGIN IMMEDIATE"); }
    void commit() override { run("COMMIT"); }
    void rollback() override { run("ROLLBACK"); }
    void execute(const QString& sql) override { run(sql.toUtf8().constData()); }

    std::unique_ptr<PreparedStatement> prepare(const SqlText& sql, bool once) override {
        const QByteArray utf8 = sql.text().toUtf8();
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_.get(), utf8.constData(), static_cast<int>(utf8.size()),
                               once ? 0 : SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        StatementHandle stmt(raw);
        if (rc != SQLITE_OK) throw failure(db_.get(), rc, path_);
        return std::make_unique<SqliteStatement>(db_.get(), path_, std::move(stmt), sql, rows_);
    }

    void setTimeout(int) override {}
    bool concurrentReads() const noexcept override { return true; }
    std::uint64_t rowsReceived() const noexcept override { return rows_; }
    void* sqliteHandle() noexcept override { return db_.get(); }

private:
    void run(const char* sql) {
        const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw failure(db_.get(), rc, path_);
    }

    DatabaseHandle db_;
    QString path_;
    std::uint64_t rows_ = 0;
};

}  // namespace

void prepareSqliteStoreFile(const QString& path, const OpenOptions& options) {
    const QFileInfo file(path);
    // A missing store is an error everywhere except where the schema is being created.
    if (!options.createIfMissing && !file.exists()) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("store file %1 does not exist (create it with "
                                   "'controlesenha init')")
                        .arg(path));
    }
    if (file.exists() && !file.isFile()) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("store path %1 is not a file").arg(path));
    }
    // SQLite would open a file it may not write read-only without a word, and
    // fail later, half-way through a password change; say so up front. The
    // journal lives beside the file, so its folder must be writable too.
    if (file.exists() && !accessible(path, R_OK | W_OK)) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("store file %1 is read-only for this user; the password "
                                   "store must be readable and writable")
                        .arg(path));
    }
    const QString folder = file.absolutePath();
    if ((file.exists() || QFileInfo(folder).isDir()) && !accessible(folder, W_OK | X_OK)) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("the folder of store file %1 is not writable; the store "
                                   "keeps its journal beside the file")
                        .arg(path));
    }
    if (file.exists()) requireStore(path, options.createIfMissing);

    // The store holds every operator's password encodings: others may neither
    // read it nor replace it, nor its journal, nor put files in its folder.
    if (const QString why = exposedFolder(folder, QStringLiteral("store folder")); !why.isEmpty()) {
        throw Error(Error::Kind::Connection, why);
    }
    const QByteArray name = QFile::encodeName(path);
    if (options.createIfMissing && !file.exists()) {
        // Readable by its owner only; SQLite gives its -wal and -shm files the
        // mode of the store file.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("cannot create store file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (fd >= 0) {
            (void)::fchmod(fd, 0600);
            ::close(fd);
        }
    } else if (options.createIfMissing && file.size() == 0) {
        // An empty file made beforehand (touch) becomes the store: private too.
        (void)::chmod(name.constData(), 0600);
    }
    const QString files[] = {path, path + QStringLiteral("-wal"),
                             path + QStringLiteral("-journal")};
    for (const QString& f : files) {
        if (const QString why = exposedFile(f, QStringLiteral("store file")); !why.isEmpty()) {
            throw Error(Error::Kind::Connection, why);
        }
    }
}

std::unique_ptr<Session> openSqliteSession(const ConnectionString& address,
                                           const OpenOptions& options) {
    const QString& path = address.path;
    prepareSqliteStoreFile(path, options);
    const QByteArray name = QFile::encodeName(path);
    sqlite3* raw = nullptr;
    // One thread at a time uses a connection: SQLite need not lock it at every call.
    const int rc = sqlite3_open_v2(name.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) {
        const Error e = failure(raw, rc, path, Error::Kind::Connection);
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot connect to %1: %2").arg(address.redacted(), e.message()),
                    e.nativeCode());
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 10000);
    return std::make_unique<SqliteSession>(std::move(db), path);
}

}  // namespace cs::store
