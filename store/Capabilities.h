#pragma once

namespace cs::store {

// Whose SQL the server speaks, as far as the module's own statements that
// differ between servers (session settings, schema scripts) care.
enum class Dialect { Sqlite, Postgres, Other };

// What the server behind a session can do, learnt from the server when the
// session opens (an ODBC data source may be any of them), never from the
// connection string's scheme.
struct Capabilities {
    Dialect dialect = Dialect::Other;
    // A write transaction takes the store's write lock when it begins
    // (SQLite's BEGIN IMMEDIATE): reads inside it need no lock of their own.
    bool immediateBegin = false;
    // SELECT ... FOR UPDATE locks the rows read until the transaction ends.
    bool rowLocks = false;
    // The server has a clock of its own (LOCALTIMESTAMP) for the moments of changes.
    bool serverClock = false;
    // The server stores a bound empty string as null (Oracle does). The module
    // reads a null text as empty everywhere, and never keeps an empty text in
    // a column that must not be null, so it runs the same on such a server.
    bool emptyStringIsNull = false;
    // Date-times are kept in columns of a date-time type, and bound as such;
    // otherwise as text in the SQLite store's form ("YYYY-MM-DD HH:MM:SS.SSS").
    bool nativeDateTimes = false;
};

}  // namespace cs::store
