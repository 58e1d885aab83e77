#pragma once

#include <QString>

#include "store/StoreExport.h"

namespace cs::store {

enum class Backend { Sqlite, Postgres };

// A parsed store address:
//   sqlite:PATH
//   postgresql://user:password@host:port/db   (or ?host=/socket/dir)
// The password is kept for the driver only; nothing here ever prints it.
struct CS_STORE_EXPORT ConnectionString {
    Backend backend = Backend::Sqlite;
    QString path;  // SQLite file
    QString host;  // host name or socket directory
    int port = -1;
    QString user;
    QString password;
    QString database;

    // Throws Error(Kind::Connection) with a message that never repeats the input.
    [[nodiscard]] static ConnectionString parse(const QString& text);
    // A form fit for messages: the address without the password.
    [[nodiscard]] QString redacted() const;
};

}  // namespace cs::store
