#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/Capabilities.h"
#include "store/ConnectionString.h"
#include "store/DataPacket.h"
#include "store/DateTime.h"
#include "store/StoreExport.h"

// What differs between the stores, behind two small interfaces: a Session
// (one open connection) and the PreparedStatements it makes. Connection and
// the statements above speak only to these; each store's native handles
// live in its own driver file (SqliteDriver.cpp, PostgresDriver.cpp), held
// by RAII types.
//
// A store reached through Qt Sql (an ODBC source, OdbcDriver.cpp) fits the
// same shape: its session learns from the server what it can do when it
// opens (Capabilities) and adapts below this line; the driver binds by
// position, and SqlText gives each marker's place and parameter, so a
// parameter used twice is bound twice.
namespace cs::store {

// A statement's text and the parameter markers in it: ":NAME" for a
// declared parameter, or "?" in a statement whose parameters are
// positional. Markers inside quotes or comments, and the "::" of a cast,
// are text.
class SqlText {
public:
    struct Marker {
        qsizetype at = 0;      // offset in text()
        qsizetype length = 0;  // of the marker as written
        std::size_t param = 0;
    };

    // Named parameters as declared; a marker naming none of them is an
    // Error(Kind::Usage). With no names, every "?" is the next parameter.
    SqlText(QString text, const std::vector<QString>& names);
    explicit SqlText(QString text) : SqlText(std::move(text), {}) {}

    [[nodiscard]] const QString& text() const noexcept { return text_; }
    [[nodiscard]] const std::vector<Marker>& markers() const noexcept { return markers_; }
    [[nodiscard]] std::size_t paramCount() const noexcept { return paramCount_; }
    [[nodiscard]] bool positional() const noexcept { return positional_; }
    // The parameter's name as the statement declares it; "" when positional.
    [[nodiscard]] QString paramName(std::size_t param) const;

    // The text in UTF-8 with each marker written as `replace` gives it
    // (the parameter it stands for, and the how-manieth marker it is).
    template <class Replace>
    [[nodiscard]] std::string rewritten(Replace replace) const {
        std::string out;
        qsizetype from = 0;
        for (std::size_t i = 0; i < markers_.size(); ++i) {
            const Marker& m = markers_[i];
            out += QStringView(text_).mid(from, m.at - from).toUtf8().toStdString();
            out += replace(m.param, i);
            from = m.at + m.length;
        }
        out += QStringView(text_).mid(from).toUtf8().toStdString();
        return out;
    }

private:
    QString text_;
    std::vector<QString> names_;
    std::vector<Marker> markers_;
    std::size_t paramCount_ = 0;
    bool positional_ = false;
};

// What a cell holds, as the store gives it.
enum class CellKind { Null, Integer, Real, Text };

// A statement prepared on a session. Parameters are numbered as the
// SqlText numbers them; bound values hold until bound again. Failures are
// thrown as Error(Kind::Statement) with the store's message cut to what is
// safe to show (no row values) and its own code.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    virtual void bindNull(std::size_t param) = 0;
    virtual void bindText(std::size_t param, std::string_view utf8) = 0;
    virtual void bindInteger(std::size_t param, std::int64_t value) = 0;
    virtual void bindReal(std::size_t param, double value) = 0;
    virtual void bindDateTime(std::size_t param, datetime::DayCount value) = 0;

    // Runs the statement with the values bound. Its rows, if any, are then
    // read with next(); with a row limit the store sends no more than that
    // many (0: all of them).
    virtual void execute(std::size_t rowLimit) = 0;
    // Moves to the next row: false after the last.
    [[nodiscard]] virtual bool next() = 0;
    // Gives the store's cursor back (the rest of the rows are not read);
    // the current row stays readable. Never throws.
    virtual void release() noexcept = 0;
    // The same, without keeping the current row.
    virtual void close() noexcept = 0;
    // Rows changed by the last execution of a statement that changes rows.
    [[nodiscard]] virtual std::int64_t rowsChanged() = 0;

    // The result's columns: known once the statement has run.
    [[nodiscard]] virtual std::size_t columnCount() = 0;
    [[nodiscard]] virtual QString columnName(std::size_t column) = 0;
    // The type the column's values are read in when nothing says otherwise.
    [[nodiscard]] virtual FieldType columnType(std::size_t column) = 0;

    // The current row's cells, each read in the type asked for.
    [[nodiscard]] virtual CellKind kind(std::size_t column) = 0;
    // UTF-8 text; numbers in their text form. Valid until the next call on
    // the statement.
    [[nodiscard]] virtual std::string_view text(std::size_t column) = 0;
    [[nodiscard]] virtual std::int64_t integer(std::size_t column) = 0;
    [[nodiscard]] virtual double real(std::size_t column) = 0;
    // Throws Error(Kind::Statement) for a value that is not a date-time.
    [[nodiscard]] virtual datetime::DayCount dateTime(std::size_t column) = 0;

protected:
    PreparedStatement() = default;
};

// How a session is opened.
struct OpenOptions {
    // Only the schema tool may create a missing SQLite file; every other
    // opening refuses a file that is not one of our stores.
    bool createIfMissing = false;
};

// One open connection to a store. Native handles are released when it goes;
// the statements it prepared must go first.
class Session {
public:
    virtual ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens a session on the store the address names; throws Error(Kind::Connection).
    [[nodiscard]] static std::unique_ptr<Session> open(const ConnectionString& address,
                                                       const OpenOptions& options);

    [[nodiscard]] virtual Backend backend() const noexcept = 0;
    // What the server can do; known once the session is open.
    [[nodiscard]] virtual const Capabilities& capabilities() const noexcept = 0;
    // False once the store has dropped the connection.
    [[nodiscard]] virtual bool alive() noexcept = 0;
    // Whether the store has a transaction open on this session: the store's
    // own state, not a flag of ours.
    [[nodiscard]] virtual bool inTransaction() noexcept = 0;
    // A write transaction (SQLite takes the write lock at once); commit and
    // roll back whatever transaction is open. A store may send the begin
    // with the statement that follows it, saving a round trip; a failure of
    // the begin then comes from that statement, as a failure of `component`.
    virtual void begin(const QString& component) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Runs statements without parameters or rows: session settings, scripts.
    virtual void execute(const QString& sql) = 0;
    // A statement for many runs, or (once) for a single run of its own.
    [[nodiscard]] virtual std::unique_ptr<PreparedStatement> prepare(const SqlText& sql,
                                                                     bool once) = 0;
    // Time-out of the statements that follow, in seconds; 0 waits without
    // limit. A store without one ignores it.
    virtual void setTimeout(int seconds) = 0;
    // Whether a query's rows can still be read while another query runs on
    // the session (SQLite: yes; libpq: one statement at a time).
    [[nodiscard]] virtual bool concurrentReads() const noexcept = 0;
    // Rows the store has handed this session since it opened, read or not:
    // what a reader cost the store, for tests and benchmarks.
    [[nodiscard]] virtual std::uint64_t rowsReceived() const noexcept = 0;
    // The client library's own handle (sqlite3*, PGconn*), for tests and
    // benchmarks; nullptr on other stores.
    [[nodiscard]] virtual void* sqliteHandle() noexcept { return nullptr; }
    [[nodiscard]] virtual void* postgresHandle() noexcept { return nullptr; }

protected:
    Session() = default;
};

// The checks of an SQLite store file before a driver opens it (SQLite's own,
// or the ODBC driver in front of one): it exists, it is one of our stores,
// only its owner may write it and its folder. With createIfMissing (the
// schema tool) a missing file is made, and an empty one taken, private to its
// owner. Nothing is written to a file that is not a store. Throws
// Error(Kind::Connection).
CS_STORE_EXPORT void prepareSqliteStoreFile(const QString& path, const OpenOptions& options);

std::unique_ptr<Session> openSqliteSession(const ConnectionString& address,
                                           const OpenOptions& options);
std::unique_ptr<Session> openPostgresSession(const ConnectionString& address,
                                             const OpenOptions& options);
// In the ODBC module (store/odbc), which alone links Qt Sql.
std::unique_ptr<Session> openOdbcSession(const ConnectionString& address,
                                         const OpenOptions& options);
// Loads that module from beside this library on the first ODBC address and
// opens the session through it; throws Error(Kind::Connection) when the
// module cannot be loaded.
std::unique_ptr<Session> openOdbcSessionThroughModule(const ConnectionString& address,
                                                      const OpenOptions& options);
// The module's entry, looked up by name: a session the caller owns.
inline constexpr char kOdbcModuleEntry[] = "cs_store_open_odbc_session";
using OdbcModuleEntry = Session* (*)(const ConnectionString& address, const OpenOptions& options);
// Whether the installed libpq takes KEY as a connection parameter: its own
// parser decides, so a newer or older libpq is followed as it is. Loads
// libpq on first use; throws Error(Kind::Connection) when it cannot.
bool libpqParameter(const QString& key);

}  // namespace cs::store
