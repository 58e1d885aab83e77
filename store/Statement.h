#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "store/Connection.h"
#include "store/DataPacket.h"
#include "store/StoreExport.h"
#include "store/Variant.h"

struct sqlite3_stmt;

namespace cs::store {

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
// statement prepared once per connection and reused. On SQLite the statement
// runs through SQLite's own interface on the connection's handle, which costs
// a fraction of Qt's per-row work; on PostgreSQL through Qt Sql.
class CS_STORE_EXPORT Statement {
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

    // Prepares the statement for this connection if needed and binds every
    // parameter. Then exactly one of qt() and native() is set.
    void ready();
    [[nodiscard]] QSqlQuery* qt() noexcept { return prepared_ ? &*prepared_ : nullptr; }
    [[nodiscard]] sqlite3_stmt* native() noexcept { return native_; }
    [[nodiscard]] Connection& connection() noexcept { return connection_; }
    [[nodiscard]] const Connection& connection() const noexcept { return connection_; }

    friend class Connection;
    // Called by the connection before it closes.
    virtual void dropPrepared() noexcept;

private:
    [[nodiscard]] std::size_t indexOf(QStringView name) const;
    void prepare();
    void bindNative();
    void bindQt();

    Connection& connection_;
    QString name_;
    QString sql_;
    std::vector<ParamDef> params_;
    std::vector<Variant> values_;
    int timeoutSeconds_;
    std::optional<QSqlQuery> prepared_;
    sqlite3_stmt* native_ = nullptr;
    std::vector<int> nativeIndex_;  // SQLite's number of each parameter, 0 when unused
    quint64 generation_ = 0;
};

// A statement that returns rows. After open() the current row is the first;
// the rows are read forward as next() asks for them.
class CS_STORE_EXPORT Query final : public Statement {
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
    // The current row's value of the i-th field of fieldDefs().
    [[nodiscard]] Variant fieldAt(std::size_t i) const;
    // The same value, written as the next cell of a packet.
    void writeFieldAt(std::size_t i, PacketWriter& w) const;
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
    // One value of the current row as SQLite gave it, copied, so the row stays
    // readable after the cursor is given back.
    struct Cell {
        int type = 0;  // SQLite's storage class
        qint64 integer = 0;
        std::string text;  // UTF-8: text, and the text form of a number
    };

    void dropPrepared() noexcept override;
    void describeColumns();
    void takeRow();
    [[nodiscard]] bool step();
    [[nodiscard]] const Column& column(QStringView name) const;
    [[nodiscard]] Variant convert(const Column& c) const;
    [[nodiscard]] Variant convertQt(const Column& c, const QVariant& v) const;
    [[nodiscard]] Variant convertCell(const Column& c, const Cell& cell) const;

    std::vector<QueryField> declared_;
    std::vector<Column> columns_;
    std::vector<QVariant> row_;  // Qt Sql
    std::vector<Cell> cells_;    // SQLite
    std::vector<bool> used_;     // the result's columns some field reads
    bool nativeRow_ = false;     // the current row is in cells_, not row_
    bool cursorOpen_ = false;
    bool active_ = false;
    bool eof_ = true;
    quint64 describedGeneration_ = 0;
};

// A statement that changes rows; the number of rows it changed is not read.
class CS_STORE_EXPORT Command final : public Statement {
public:
    Command(Connection& connection, QString name, std::initializer_list<const char*> lines,
            std::vector<ParamDef> params = {}, int timeoutSeconds = 0);
    void execute();
};

// Turns a query's rows, from the current one to the last, into a data packet.
class CS_STORE_EXPORT Provider {
public:
    explicit Provider(Query& query) : query_(query) {}
    [[nodiscard]] DataPacket packet();
    // The same rows encoded as they are read, without holding them as values.
    [[nodiscard]] Variant data();

private:
    Query& query_;
};

}  // namespace cs::store
