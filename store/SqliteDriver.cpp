#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>

#include "store/BackendDriver.h"
#include "store/Error.h"

namespace cs::store {
namespace {

// Access as the process's effective user, as the store file will be opened.
bool accessible(const QString& path, int mode) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

class SqliteDriver final : public BackendDriver {
public:
    Backend backend() const noexcept override { return Backend::Sqlite; }

    void configure(QSqlDatabase& db, const ConnectionString& cs,
                   bool createIfMissing) const override {
        // Qt would silently create an empty file; a missing store is an error
        // everywhere except where the schema is being created.
        const QFileInfo file(cs.path);
        if (!createIfMissing && !file.exists()) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("store file %1 does not exist (create it with "
                                       "'controlesenha init')")
                            .arg(cs.path));
        }
        if (file.exists() && !file.isFile()) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("store path %1 is not a file").arg(cs.path));
        }
        // SQLite would open a file it may not write read-only without a word, and
        // fail later, half-way through a password change; say so up front. The
        // journal lives beside the file, so its folder must be writable too.
        if (file.exists() && !accessible(cs.path, R_OK | W_OK)) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("store file %1 is read-only for this user; the password "
                                       "store must be readable and writable")
                            .arg(cs.path));
        }
        const QString folder = file.absolutePath();
        if ((file.exists() || QFileInfo(folder).isDir()) && !accessible(folder, W_OK | X_OK)) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("the folder of store file %1 is not writable; the store "
                                       "keeps its journal beside the file")
                            .arg(cs.path));
        }
        db.setDatabaseName(cs.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }

    bool inTransaction(const QSqlDatabase& db) const override {
        sqlite3* h = handleOf(db);
        return h != nullptr && sqlite3_get_autocommit(h) == 0;
    }

    bool alive(const QSqlDatabase& db) const override { return handleOf(db) != nullptr; }

    // Write transactions take the write lock up front, so two terminals that
    // change passwords at once queue on the busy time-out instead of one of
    // them failing half-way through.
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    QString timeoutStatement(int) const override { return {}; }

    QString cleanMessage(const QString& driverText) const override {
        return driverText.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
};

}  // namespace

std::unique_ptr<BackendDriver> makeSqliteDriver() {
    return std::make_unique<SqliteDriver>();
}

}  // namespace cs::store
