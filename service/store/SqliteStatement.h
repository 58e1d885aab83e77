#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cs::store {

// A statement on the SQLite handle of a Qt database, run through SQLite's own
// interface. Qt's driver rebuilds the column description at every execution
// and caches every value as UTF-16; reading the few columns a call needs
// straight from SQLite makes a policy check several times cheaper. Values come
// out as Qt's driver gives them (integers as 64-bit, reals as double, text as
// QString, null as a null string), errors as its QSqlError (the store's
// message, the step's result code).
class SqliteStatement {
public:
    // Prepares sql with named parameters (":NAME"); throws nothing, check ok().
    SqliteStatement(QSqlDatabase& db, const QString& sql, const std::vector<QString>& paramNames);
    ~SqliteStatement();
    Q_DISABLE_COPY_MOVE(SqliteStatement)

    [[nodiscard]] bool ok() const noexcept { return stmt_ != nullptr; }
    [[nodiscard]] const QSqlError& prepareError() const noexcept { return prepareError_; }

    // Parameter i of the names given (a name the text does not use is ignored).
    void bindNull(std::size_t i);
    void bindText(std::size_t i, const QByteArray& utf8);

    // One step: true on a row, false at the end; a failure fills error and
    // gives the statement back.
    [[nodiscard]] bool step(QSqlError& error);
    // Gives the statement back (releases the store's read lock), keeps the bindings.
    void reset() noexcept;

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString columnName(int i) const;
    // The declared type's meta type as Qt's driver maps it (Int, Double, QByteArray, Bool,
    // QString).
    [[nodiscard]] QMetaType columnType(int i) const;
    [[nodiscard]] QVariant value(int i) const;

private:
    [[nodiscard]] QSqlError error(int rc, const char* what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<int> index_;
    QSqlError prepareError_;
};

}  // namespace cs::store
