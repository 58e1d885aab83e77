/*
 * Wraps one sqlite3_stmt prepared on the handle found inside a Qt database connection. The
 * constructor prepares the text and maps each given parameter name to SQLite's parameter index.
 * Callers then bind by position in that name list, step, read columns and reset, and the
 * destructor finalizes. Failures become QSqlError values built from SQLite's message and result
 * code.
 */
#include "SqliteStatement.h"

#include <sqlite3.h>

#include <QSqlDriver>

namespace cs::store {
namespace {

// Returns null unless Qt's driver handle is registered as a sqlite3 pointer; the constructor then
// records a connection error instead of preparing.
sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

}  // namespace

SqliteStatement::SqliteStatement(QSqlDatabase& db, const QString& sql,
                                 const std::vector<QString>& paramNames)
    : db_(handleOf(db)) {
    if (db_ == nullptr) {
        prepareError_ = QSqlError(QStringLiteral("no SQLite handle"),
                                  QStringLiteral("the store connection is not open"),
                                  QSqlError::ConnectionError);
        return;
    }
    const QByteArray text = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT marks the statement for long reuse. The byte length is passed
    // explicitly, so the text needs no terminating NUL.
    const int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        prepareError_ = error(rc, "Unable to execute statement");
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    index_.reserve(paramNames.size());
    for (const QString& name : paramNames) {
        // SQLite returns index 0 for a name the SQL text does not use. The bind methods skip such
        // slots, so extra names are ignored silently.
        index_.push_back(
            sqlite3_bind_parameter_index(stmt_, (QLatin1Char(':') + name).toUtf8().constData()));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

void SqliteStatement::bindNull(std::size_t i) {
    if (index_[i] > 0) sqlite3_bind_null(stmt_, index_[i]);
}

void SqliteStatement::bindText(std::size_t i, const QByteArray& utf8) {
    if (index_[i] > 0) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's array may be freed right
        // after the call.
        sqlite3_bind_text(stmt_, index_[i], utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
}

bool SqliteStatement::step(QSqlError& err) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        err = error(rc, "Unable to fetch row");
        // Resetting after a failed step gives the statement back, so its read lock is not held
        // while the caller handles the error.
        sqlite3_reset(stmt_);
    }
    return false;
}

void SqliteStatement::reset() noexcept {
    sqlite3_reset(stmt_);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString SqliteStatement::columnName(int i) const {
    // Double quotes are stripped from the reported name, so a quoted column alias matches by its
    // plain name.
    return QString::fromUtf8(sqlite3_column_name(stmt_, i)).remove(QLatin1Char('"'));
}

QMetaType SqliteStatement::columnType(int i) const {
    const char* declared = sqlite3_column_decltype(stmt_, i);
    // A column with no declared type, such as an expression, yields an empty string and falls
    // through to QString.
    const QString t = QString::fromUtf8(declared != nullptr ? declared : "").toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int")) {
        return QMetaType::fromType<int>();
    }
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") ||
        t.startsWith(QLatin1String("numeric"))) {
        return QMetaType::fromType<double>();
    }
    if (t == QLatin1String("blob")) return QMetaType::fromType<QByteArray>();
    if (t == QLatin1String("boolean") || t == QLatin1String("bool")) {
        return QMetaType::fromType<bool>();
    }
    return QMetaType::fromType<QString>();
}

QVariant SqliteStatement::value(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                       sqlite3_column_bytes(stmt_, i)));
        case SQLITE_NULL:
            // A null comes out as a null QString variant, the same form Qt's driver gives.
            return QVariant(QMetaType::fromType<QString>());
        default:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                  sqlite3_column_bytes(stmt_, i)));
    }
}

QSqlError SqliteStatement::error(int rc, const char* what) const {
    return QSqlError(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db_)),
                     QSqlError::StatementError, QString::number(rc));
}

}  // namespace cs::store
