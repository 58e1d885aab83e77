#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "store/StoreExport.h"

namespace cs::store {

// How a store is reached: the connection string's scheme. What the server
// behind it can do is learnt from the server when a session opens.
enum class Backend { Sqlite, Postgres, Odbc };

// A parsed store address:
//   sqlite:PATH, or a plain /absolute/path, ./relative or ../relative path
//   postgresql://user:password@host:port/db?libpq-parameter=value&...
//       (several hosts as host1:port1,host2:port2; ?host=/socket/dir)
//   odbc:DSN  or  odbc:Driver=...;Server=...;UID=...;PWD=...
// Secrets are kept for the driver only; nothing here ever prints them.
struct CS_STORE_EXPORT ConnectionString {
    Backend backend = Backend::Sqlite;
    QString path;  // SQLite file
    // PostgreSQL: host names or socket directories, comma-separated when
    // there are several, and their ports (port when there is one for all).
    QString host;
    int port = -1;
    QString ports;
    QString user;
    QString password;
    QString database;
    // libpq's other connection parameters (sslmode, target_session_attrs...),
    // in the order given.
    std::vector<std::pair<QString, QString>> options;
    // PostgreSQL behind a pooler (pool_mode=session or transaction). In
    // transaction mode statements are not kept prepared on the server between
    // runs; unsaid, the session finds out whether a pooler stands between.
    enum class PoolMode { Unsaid, Session, Transaction };
    PoolMode poolMode = PoolMode::Unsaid;
    // ODBC: a data source name, or a connection string of key=value pairs.
    QString odbc;

    // Throws Error(Kind::Connection) with a message that never repeats the input.
    [[nodiscard]] static ConnectionString parse(const QString& text);
    // A form fit for messages: the address without its secrets.
    [[nodiscard]] QString redacted() const;
};

// The pairs of an ODBC connection string ("KEY=value;KEY={va;lue}"), keys as
// written; a text without '=' is a data source name, given as DSN.
[[nodiscard]] CS_STORE_EXPORT std::vector<std::pair<QString, QString>> odbcPairs(
    const QString& text);
// Whether an ODBC or libpq key names a secret (a password, a token).
[[nodiscard]] CS_STORE_EXPORT bool secretKey(const QString& key);

}  // namespace cs::store
