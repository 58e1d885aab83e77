#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Connection.h"
#include "DataPacket.h"
#include "Variant.h"

namespace cs::store {

class SqliteStatement;

enum class ParamType { String, DateTime };

// A statement parameter: every one is an input and starts as null. The
// declared size is informative; values are always bound in full.
struct ParamDef {
    QString name;
    ParamType type = ParamType::String;
    int size = 16;
};

// A column the query promises to return, with the type it is read in. A
// calculated field has no column behind it and is always null.
struct QueryField {
    FieldDef def;
    bool calculated = false;
};

// What queries and commands share: text, parameters by name, and a driver
// statement prepared once per connection and reused.
class Statement {
public:
    virtual ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    [[nodiscard]] const QString& name() const noexcept { return name_; }
    [[nodiscard]] const QString& sql() const noexcept { return sql_; }
    [[nodiscard]] const std::vector<ParamDef>& params() const noexcept { return params_; }

    // Strings are 8-bit (Windows-1252), date-times day counts; null is allowed.
    void setParam(QStringView name, const Variant& value);
    [[nodiscard]] const Variant& param(QStringView name) const;

protected:
    Statement(Connection& connection, QString name, std::initializer_list<const char*> lines,
              std::vector<ParamDef> params, int timeoutSeconds);

    // The prepared driver statement with every parameter bound, ready to run.
    QSqlQuery& ready();
    // The same on SQLite, where statements run through SQLite's own interface.
    SqliteStatement& readySqlite();
    [[nodiscard]] bool onSqlite() const { return connection_.backend() == Backend::Sqlite; }
    [[nodiscard]] Connection& connection() noexcept { return connection_; }

    friend class Connection;
    // Called by the connection before it closes.
    virtual void dropPrepared() noexcept;

private:

    [[nodiscard]] std::size_t indexOf(QStringView name) const;

    Connection& connection_;
    QString name_;
    QString sql_;
    std::vector<ParamDef> params_;
    std::vector<Variant> values_;
    int timeoutSeconds_;
    std::optional<QSqlQuery> prepared_;
    std::unique_ptr<SqliteStatement> sqlite_;
    quint64 generation_ = 0;
};

// A statement that returns rows. After open() the current row is the first;
// the rows are read forward as next() asks for them.
class Query final : public Statement {
public:
    Query(Connection& connection, QString name, std::initializer_list<const char*> lines,
          std::vector<ParamDef> params = {}, std::vector<QueryField> fields = {},
          int timeoutSeconds = 30);
    ~Query() override;

    void open();
    void close() noexcept;
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] bool eof() const noexcept { return !active_ || eof_; }
    void next();

    // The current row's column, read by name in the column's type; null when
    // the store holds null or there is no row. Throws for an unknown column.
    [[nodiscard]] Variant field(QStringView column) const;
    // The current row's column as text (date-times to the second; "" for null).
    [[nodiscard]] std::string fieldText(QStringView column) const;
    // The declared fields, or the result's own columns when none are declared.
    [[nodiscard]] std::vector<FieldDef> fieldDefs() const;

    // Called by the connection before it runs another statement: the current
    // row stays readable, the store's cursor is given back.
    void releaseCursor() noexcept;

private:
    struct Column {
        FieldDef def;
        int index = -1;  // position in the driver's row; -1 when calculated
    };

    void dropPrepared() noexcept override;
    void describeColumns();
    void takeRow();
    void storeRow(bool row);  // the SQLite cursor's current row, or the end
    [[nodiscard]] const Column& column(QStringView name) const;
    [[nodiscard]] Variant convert(const Column& c) const;
    // The current row's value of a column, from the cursor or the copy.
    [[nodiscard]] QVariant cell(const Column& c) const;
    // A text column as an 8-bit string, cut to the field's width.
    [[nodiscard]] std::string text(const Column& c, const QVariant& v) const;

    std::vector<QueryField> declared_;
    std::vector<Column> columns_;
    std::vector<QVariant> row_;
    QSqlQuery* cursor_ = nullptr;
    SqliteStatement* sqliteCursor_ = nullptr;
    bool rowInCursor_ = false;  // the current row is still read from sqliteCursor_
    int width_ = 0;             // columns of the result
    bool active_ = false;
    bool eof_ = true;
    quint64 describedGeneration_ = 0;
};

// A statement that changes rows; the number of rows it changed is not read.
class Command final : public Statement {
public:
    Command(Connection& connection, QString name, std::initializer_list<const char*> lines,
            std::vector<ParamDef> params = {}, int timeoutSeconds = 0);
    void execute();
};

// Turns a query's rows, from the current one to the last, into a data packet.
class Provider {
public:
    explicit Provider(Query& query) : query_(query) {}
    [[nodiscard]] DataPacket packet();
    [[nodiscard]] Variant data() { return Variant(packet().encode()); }

private:
    Query& query_;
};

}  // namespace cs::store
