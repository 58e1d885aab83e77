#include "host/Qel_morvane.h"

#include "store/Cp1252.h"
#include "store/Error.h"

namespace cs::host {

bool TryConnect(store::Connection& connection) noexcept {
    try {
        connection.setConnected(true);
        return true;
    } catch (...) {
        return false;
    }
}

void SetADODBSession(store::Connection& connection) {
    const store::Dialect dialect = connection.capabilities().dialect;
    if (dialect == store::Dialect::Sqlite) {
        connection.execute(QStringLiteral("PRAGMA busy_timeout = 10000"),
                           QStringLiteral("session"));
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("session"));
        connection.execute(QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("session"));
        // A password change must survive a power cut once committed.
        connection.execute(QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("session"));
    } else if (dialect == store::Dialect::Postgres) {
        // The server's list of sessions names the terminal's program, unless
        // the connection string named it otherwise (application_name=...).
        const Variant name =
            connection.scalar(QStringLiteral("SELECT current_setting('application_name')"), {},
                              QStringLiteral("session"));
        if (!name.isString() || name.asString().empty()) {
            connection.execute(QStringLiteral("SET application_name = 'controlesenha'"),
                               QStringLiteral("session"));
        }
        connection.execute(QStringLiteral("SET datestyle = 'ISO, YMD'"), QStringLiteral("session"));
        connection.execute(QStringLiteral("SET client_encoding = 'UTF8'"),
                           QStringLiteral("session"));
        // Notices ("relation already exists, skipping") would reach the terminal's stderr.
        connection.execute(QStringLiteral("SET client_min_messages = warning"),
                           QStringLiteral("session"));
        connection.useTimeout(30);
    }
}

std::string ADOExceptionMessage(const std::exception& error, const store::Connection& connection,
                                const std::string& context) {
    QString text;
    if (const auto* e = dynamic_cast<const store::Error*>(&error)) {
        text = e->message();
        if (!e->component().isEmpty()) text = e->component() + QStringLiteral(": ") + text;
        if (!e->nativeCode().isEmpty()) {
            const QString address = connection.address();
            const QString kind =
                address.startsWith(QLatin1String("postgresql")) ? QStringLiteral("PostgreSQL")
                : address.startsWith(QLatin1String("odbc"))     ? QStringLiteral("ODBC")
                                                                : QStringLiteral("SQLite");
            text += QStringLiteral(" [%1 %2]").arg(kind, e->nativeCode());
        }
    } else {
        text = QString::fromLocal8Bit(error.what());
    }
    if (!context.empty()) text = cp1252::toUnicode(context) + QStringLiteral(": ") + text;
    // The failure text travels as an 8-bit string; characters it cannot hold become '?'.
    std::string out;
    for (const QChar c : text) {
        try {
            out += cp1252::fromUnicode(QStringView(&c, 1));
        } catch (const store::Error&) {
            out += '?';
        }
    }
    return out;
}

}  // namespace cs::host
