#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "store/Connection.h"
#include "store/DataPacket.h"
#include "store/StoreExport.h"
#include "store/Variant.h"

namespace cs::store {

class PreparedStatement;
class SqlText;

enum class ParamType { String, DateTime };

// A statement parameter: every one is an input and starts as null. The
// declared size is informative; values are always bound in full.
struct ParamDef {
    QString name;
    ParamType type = ParamType::String;
    int size = 16;
};

// Shorthands for declaring a statement's parameters and columns by name.
namespace defs {
inline ParamDef str(const char* name) {
    return {QString::fromLatin1(name), ParamType::String, 16};
}
inline ParamDef date(const char* name) {
    return {QString::fromLatin1(name), ParamType::DateTime, 16};
}
inline FieldDef field(const char* name, FieldType type, int size = 0) {
    return {QString::fromLatin1(name), type, size};
}
}  // namespace defs

// A column the query promises to return, with the type it is read in. A
// calculated field has no column behind it and is always null.
struct QueryField {
    FieldDef def;
    bool calculated = false;
};

// A statement's text with what it takes and returns (StatementTexts.h): a
// text the same on every server, or one made for the server of the session
// (SqlDialect.h), made anew at each connect.
struct StatementText {
    QString name;
    QString text;
    QString (*made)(const Capabilities&) = nullptr;
    std::vector<ParamDef> params;
    std::vector<QueryField> fields;
};

// What queries and commands share: text, parameters by name, and the
// store's prepared statement, made once per connection and reused (see
// BackendDriver.h: each store runs it through its own client library).
class CS_STORE_EXPORT Statement {
public:
    virtual ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    [[nodiscard]] const QString& name() const noexcept { return name_; }
    // A text made for the server is made for the open session's server (for
    // no server's until the connection opens).
    [[nodiscard]] QString sql() const;
    [[nodiscard]] const std::vector<ParamDef>& params() const noexcept { return params_; }

    // Strings are 8-bit (Windows-1252), date-times day counts; null is allowed.
    void setParam(QStringView name, const Variant& value);
    [[nodiscard]] const Variant& param(QStringView name) const;

protected:
    Statement(Connection& connection, QString name, std::initializer_list<const char*> lines,
              std::vector<ParamDef> params, int timeoutSeconds);
    Statement(Connection& connection, const StatementText& text, int timeoutSeconds);

    // Prepares the statement for this connection if needed and binds every
    // parameter; returns the prepared statement. A statement that writes
    // releases every open cursor first, a query those the store cannot keep.
    PreparedStatement& ready(bool reading);
    [[nodiscard]] PreparedStatement* prepared() const noexcept { return prepared_.get(); }
    [[nodiscard]] Connection& connection() noexcept { return connection_; }
    [[nodiscard]] const Connection& connection() const noexcept { return connection_; }

    friend class Connection;
    // Called by the connection before it closes.
    virtual void dropPrepared() noexcept;

    // Errors of the store, marked with this statement's name.
    [[nodiscard]] Error error(const Error& e) const;

private:
    [[nodiscard]] std::size_t indexOf(QStringView name) const;
    void bind();

    Connection& connection_;
    QString name_;
    QString sql_;
    std::vector<ParamDef> params_;
    std::vector<Variant> values_;
    QString (*made_)(const Capabilities&) = nullptr;
    std::unique_ptr<SqlText> text_;  // the markers found, once per text
    int timeoutSeconds_;
    std::unique_ptr<PreparedStatement> prepared_;
    std::vector<Variant> bound_;  // the values prepared_ holds
    quint64 generation_ = 0;
};

// A statement that returns rows. After open() the current row is the first;
// the rows are read forward as next() asks for them, and reach the reader as
// the store sends them.
class CS_STORE_EXPORT Query final : public Statement {
public:
    Query(Connection& connection, QString name, std::initializer_list<const char*> lines,
          std::vector<ParamDef> params = {}, std::vector<QueryField> fields = {},
          int timeoutSeconds = 30);
    explicit Query(Connection& connection, const StatementText& text, int timeoutSeconds = 30);
    ~Query() override;

    // A reader that needs the first rows only gives their number: the store
    // sends no more, and the rows past it read as the end (0: every row).
    void open(std::size_t rowLimit = 0);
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
        int index = -1;  // position in the store's row; -1 when calculated
    };

    void dropPrepared() noexcept override;
    void describeColumns();
    void takeRow();
    [[nodiscard]] const Column& column(QStringView name) const;
    [[nodiscard]] Variant convert(const Column& c) const;
    [[nodiscard]] std::string text(const Column& c) const;

    std::vector<QueryField> declared_;
    std::vector<Column> columns_;
    std::size_t rowLimit_ = 0;
    std::size_t rowsRead_ = 0;
    bool cursorOpen_ = false;
    bool active_ = false;
    bool eof_ = true;
    quint64 describedGeneration_ = 0;
};

// A statement that changes rows.
class CS_STORE_EXPORT Command final : public Statement {
public:
    Command(Connection& connection, QString name, std::initializer_list<const char*> lines,
            std::vector<ParamDef> params = {}, int timeoutSeconds = 0);
    explicit Command(Connection& connection, const StatementText& text, int timeoutSeconds = 0);
    // Runs it; returns the number of rows it changed.
    std::int64_t execute();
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
