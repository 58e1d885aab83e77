/*
 * Opens and prepares store connections and turns caught exceptions into 8-bit failure texts. For a
 * store::Error the text gains its component and, when there is a native code, the server kind and
 * code. Any other exception gives its what() text, and a context, when given, goes in front.
 */
#include "host/Qel_morvane.h"

#include "store/Cp1252.h"
#include "store/Error.h"
#include "store/SqlDialect.h"

namespace cs::host {

bool TryConnect(store::Connection& connection) noexcept {
    try {
        // Any exception from opening becomes false, which keeps the function noexcept.
        connection.setConnected(true);
        return true;
    } catch (...) {
        return false;
    }
}

void SetADODBSession(store::Connection& connection) {
    store::applySessionSettings(connection);
}

std::string ADOExceptionMessage(const std::exception& error, const store::Connection& connection,
                                const std::string& context) {
    QString text;
    if (const auto* e = dynamic_cast<const store::Error*>(&error)) {
        text = e->message();
        if (!e->component().isEmpty()) text = e->component() + QStringLiteral(": ") + text;
        if (!e->nativeCode().isEmpty()) {
            const QString address = connection.address();
            // The kind comes from the address's prefix, and any other address is labelled SQLite:
            // an address starting with "odbc" appends " [ODBC <code>]".
            const QString kind =
                address.startsWith(QLatin1String("postgresql")) ? QStringLiteral("PostgreSQL")
                : address.startsWith(QLatin1String("odbc"))     ? QStringLiteral("ODBC")
                                                                : QStringLiteral("SQLite");
            text += QStringLiteral(" [%1 %2]").arg(kind, e->nativeCode());
        }
    } else {
        text = QString::fromLocal8Bit(error.what());
    }
    // A context "Save" and a message "m" give "Save: m".
    if (!context.empty()) text = cp1252::toUnicode(context) + QStringLiteral(": ") + text;
    // The failure text travels as an 8-bit string; characters it cannot hold become '?'.
    std::string out;
    // Each character is converted alone, so a character the 8-bit conversion rejects (it throws
    // store::Error) becomes '?' and the rest of the text survives.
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
