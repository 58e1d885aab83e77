#include "store/SqlDialect.h"

#include <algorithm>

#include "store/Connection.h"
#include "store/Error.h"

namespace cs::store {
namespace {

// SQLite's default page cache (2 MiB) holds the pages of about a thousand
// operators; past that every lookup reads its pages from the file again and
// grows with the store. The cache is sized for the whole store, a quarter
// more for its growth, up to 64 MiB: pages are taken only as they are read,
// so a small store costs no more than before.
void sizePageCache(Connection& connection, const QString& session) {
    const Variant pages = connection.scalar(QStringLiteral("PRAGMA page_count"), {}, session);
    const Variant pageSize = connection.scalar(QStringLiteral("PRAGMA page_size"), {}, session);
    if (!pages.isNumber() || !pageSize.isNumber()) return;
    constexpr double kDefaultKib = 2000, kMostKib = 64 * 1024;
    const double kib = pages.asDouble() * pageSize.asDouble() / 1024 * 1.25;
    const double size = std::min(std::max(kib, kDefaultKib), kMostKib);
    // A negative size is in KiB.
    connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(static_cast<qint64>(size)),
                       session);
}

}  // namespace

QString lockRowClause(const Capabilities& c) {
    if (c.immediateBegin) return {};
    return QStringLiteral(" FOR UPDATE");
}

QString limitClause(const Capabilities&, QStringView count) {
    // SQLite and PostgreSQL take LIMIT, and so does every other server the
    // store has met (one that does not would be asked at connect, as row
    // locks are, before a standard FETCH FIRST were sent to it).
    return QStringLiteral("LIMIT %1").arg(count);
}

QString serverClockExpression(const Capabilities&) {
    // Standard SQL; the server's local time, as the moments of the store are.
    return QStringLiteral("CAST(LOCALTIMESTAMP AS TIMESTAMP(3))");
}

QString utf8HexExpression(const Capabilities& c, QStringView column) {
    switch (c.dialect) {
        case Dialect::Sqlite:
            return QStringLiteral("hex(%1)").arg(column);
        case Dialect::Postgres:
            return QStringLiteral("encode(convert_to(%1, 'UTF8'), 'hex')").arg(column);
        case Dialect::Other:
            break;
    }
    throw Error(Error::Kind::Statement,
                QStringLiteral("the server cannot give the UTF-8 bytes of %1, which holds a "
                               "character without a Windows-1252 form")
                    .arg(column));
}

void applySessionSettings(Connection& connection) {
    const QString session = QStringLiteral("session");
    switch (connection.capabilities().dialect) {
        case Dialect::Sqlite:
            connection.execute(QStringLiteral("PRAGMA busy_timeout = 10000"), session);
            connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"), session);
            connection.execute(QStringLiteral("PRAGMA journal_mode = WAL"), session);
            // A password change must survive a power cut once committed.
            connection.execute(QStringLiteral("PRAGMA synchronous = FULL"), session);
            sizePageCache(connection, session);
            return;
        case Dialect::Postgres: {
            // The server's list of sessions names the terminal's program, unless
            // the connection string named it otherwise (application_name=...).
            const Variant name = connection.scalar(
                QStringLiteral("SELECT current_setting('application_name')"), {}, session);
            if (!name.isString() || name.asString().empty()) {
                connection.execute(QStringLiteral("SET application_name = 'controlesenha'"),
                                   session);
            }
            connection.execute(QStringLiteral("SET datestyle = 'ISO, YMD'"), session);
            connection.execute(QStringLiteral("SET client_encoding = 'UTF8'"), session);
            // Notices ("relation already exists, skipping") would reach the terminal's stderr.
            connection.execute(QStringLiteral("SET client_min_messages = warning"), session);
            connection.useTimeout(30);
            return;
        }
        case Dialect::Other:
            return;
    }
}

}  // namespace cs::store
