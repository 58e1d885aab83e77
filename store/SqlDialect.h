#pragma once

#include <QString>
#include <QStringView>

#include "store/Capabilities.h"
#include "store/StoreExport.h"

// The words of SQL that differ between servers, chosen from what the session
// learnt of its server (Capabilities). Statements above the store are the
// same on every server; where one needs such a word, its text is made here
// or by a statement text of StatementTexts.h.
namespace cs::store {

class Connection;

// What a read of a row inside a write transaction adds so that the row stays
// this transaction's until it ends: nothing where the transaction took the
// store's write lock when it began (SQLite), " FOR UPDATE" where rows are
// locked as they are read. A store whose server can do neither is refused
// when it opens.
[[nodiscard]] CS_STORE_EXPORT QString lockRowClause(const Capabilities& c);

// The clause that ends a query after `count` rows (a number, or an
// expression of the statement's parameters).
[[nodiscard]] CS_STORE_EXPORT QString limitClause(const Capabilities& c, QStringView count);

// The server's own clock, to the millisecond, as a date-time expression.
// Asked only of a server that has one (Capabilities::serverClock).
[[nodiscard]] CS_STORE_EXPORT QString serverClockExpression(const Capabilities& c);

// The hexadecimal of a text column's UTF-8 bytes, for a text that holds a
// character without an 8-bit form. Throws Error(Kind::Statement) on a server
// whose SQL has no such function the store knows of.
[[nodiscard]] CS_STORE_EXPORT QString utf8HexExpression(const Capabilities& c, QStringView column);

// Prepares a session just opened for the module's statements: on SQLite
// write-ahead logging, a busy time-out, foreign keys, full durability and a
// page cache sized for the store (up to 64 MiB); on
// PostgreSQL an application name (unless the connection string named one),
// ISO date-times, UTF-8, no notices, and a time-out for queries. Another
// server keeps its defaults.
CS_STORE_EXPORT void applySessionSettings(Connection& connection);

}  // namespace cs::store
