#include "store/ConnectionString.h"

#include <QUrl>
#include <QUrlQuery>

#include "store/Error.h"

namespace cs::store {
namespace {

[[noreturn]] void malformed(const QString& why) {
    throw Error(Error::Kind::Connection,
                QStringLiteral("malformed connection string: ") + why +
                    QStringLiteral(" (expected sqlite:PATH or "
                                   "postgresql://user:password@host:port/database)"));
}

}  // namespace

ConnectionString ConnectionString::parse(const QString& text) {
    const QString t = text.trimmed();
    ConnectionString cs;
    if (t.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        cs.backend = Backend::Sqlite;
        cs.path = t.mid(7);
        if (cs.path.startsWith(QLatin1String("//"))) cs.path = cs.path.mid(2);  // sqlite://PATH
        if (cs.path.isEmpty()) malformed(QStringLiteral("no SQLite file given"));
        return cs;
    }
    if (!t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        malformed(QStringLiteral("unknown store kind"));
    }
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid()) malformed(QStringLiteral("not a valid address"));
    cs.backend = Backend::Postgres;
    cs.user = url.userName(QUrl::FullyDecoded);
    cs.password = url.password(QUrl::FullyDecoded);
    cs.host = url.host(QUrl::FullyDecoded);
    cs.port = url.port(-1);
    cs.database = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery query(url);
    for (const auto& [k, v] : query.queryItems(QUrl::FullyDecoded)) {
        if (k == QLatin1String("host")) {
            cs.host = v;
        } else if (k == QLatin1String("port")) {
            bool ok = false;
            cs.port = v.toInt(&ok);
            if (!ok) malformed(QStringLiteral("port is not a number"));
        } else {
            // Not named: an unencoded '?' in a password makes its tail look like an option.
            malformed(QStringLiteral("unknown option (only host= and port= are read)"));
        }
    }
    if (cs.database.isEmpty() || cs.database.contains(QLatin1Char('/'))) {
        malformed(QStringLiteral("no database name"));
    }
    return cs;
}

QString ConnectionString::redacted() const {
    if (backend == Backend::Sqlite) return QStringLiteral("sqlite:") + path;
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty()) s += user + QLatin1Char('@');
    s += host.startsWith(QLatin1Char('/')) ? QString() : host;
    if (port > 0) s += QLatin1Char(':') + QString::number(port);
    s += QLatin1Char('/') + database;
    if (host.startsWith(QLatin1Char('/'))) s += QStringLiteral("?host=") + host;
    return s;
}

}  // namespace cs::store
