#include "store/ConnectionString.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>

#include "store/BackendDriver.h"
#include "store/Error.h"

namespace cs::store {
namespace {

[[noreturn]] void malformed(const QString& why) {
    throw Error(Error::Kind::Connection,
                QStringLiteral("malformed connection string: ") + why +
                    QStringLiteral(" (expected sqlite:PATH, /absolute/path, ./relative/path, "
                                   "postgresql://user:password@host:port/database or "
                                   "odbc:DSN)"));
}

// The characters a URI may hold; anything else (a blank, a quote) makes the
// address invalid, as a strict URI parser would find it.
bool uriCharacter(QChar c) {
    if (c.unicode() >= 0x80) return false;
    const char ch = static_cast<char>(c.unicode());
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           QByteArrayView("-._~:/?[]@!$&'()*+,;=%").contains(ch);
}

QString decoded(QStringView part) {
    const QByteArray bytes = part.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') continue;
        const auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); };
        if (i + 2 >= bytes.size() || !hex(bytes[i + 1]) || !hex(bytes[i + 2])) {
            malformed(QStringLiteral("not a valid address"));
        }
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// "host:port,host:port" (a host may be an [IPv6] address) into the fields.
void parseHosts(QStringView list, ConnectionString& cs) {
    if (list.isEmpty()) return;
    QStringList hosts;
    QStringList ports;
    for (const QStringView entry : list.split(u',')) {
        QStringView host = entry;
        QStringView port;
        if (entry.startsWith(u'[')) {
            const qsizetype close = entry.indexOf(u']');
            if (close < 0) malformed(QStringLiteral("not a valid address"));
            host = entry.mid(1, close - 1);
            const QStringView rest = entry.mid(close + 1);
            if (!rest.isEmpty() && !rest.startsWith(u':')) {
                malformed(QStringLiteral("not a valid address"));
            }
            port = rest.mid(1);
        } else if (const qsizetype colon = entry.lastIndexOf(u':'); colon >= 0) {
            host = entry.left(colon);
            port = entry.mid(colon + 1);
        }
        bool ok = true;
        if (!port.isEmpty() && (port.toInt(&ok) <= 0 || !ok)) {
            malformed(QStringLiteral("not a valid address"));
        }
        hosts << decoded(host);
        ports << port.toString();
    }
    cs.host = hosts.join(u',');
    if (hosts.size() == 1) {
        cs.port = ports.front().isEmpty() ? -1 : ports.front().toInt();
    } else if (std::any_of(ports.begin(), ports.end(),
                           [](const QString& p) { return !p.isEmpty(); })) {
        cs.ports = ports.join(u',');
    }
}

ConnectionString parsePostgres(const QString& t) {
    ConnectionString cs;
    cs.backend = Backend::Postgres;
    if (!std::all_of(t.begin(), t.end(), uriCharacter) || t.contains(u'#')) {
        malformed(QStringLiteral("not a valid address"));
    }
    QStringView rest = QStringView(t).mid(t.indexOf(QLatin1String("://")) + 3);
    QStringView query;
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    QStringView authority = rest;
    QStringView path;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        authority = rest.left(slash);
        path = rest.mid(slash + 1);
    }
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const QStringView info = authority.left(at);
        const qsizetype colon = info.indexOf(u':');
        cs.user = decoded(colon < 0 ? info : info.left(colon));
        if (colon >= 0) cs.password = decoded(info.mid(colon + 1));
        authority = authority.mid(at + 1);
    }
    parseHosts(authority, cs);
    cs.database = decoded(path);

    if (!query.isEmpty()) {
        for (const QStringView item : query.split(u'&')) {
            const qsizetype eq = item.indexOf(u'=');
            // Not named: an unencoded '?' in a password makes its tail look like an option.
            if (eq <= 0) malformed(QStringLiteral("unknown option (see libpq's parameters)"));
            const QString key = decoded(item.left(eq));
            const QString value = decoded(item.mid(eq + 1));
            if (key == QLatin1String("host")) {
                cs.host = value;
            } else if (key == QLatin1String("port")) {
                bool ok = false;
                const int port = value.toInt(&ok);
                if (!ok && !value.contains(u',')) malformed(QStringLiteral("port is not a number"));
                if (ok) {
                    cs.port = port;
                    cs.ports.clear();
                } else {
                    cs.ports = value;
                }
            } else if (key == QLatin1String("user")) {
                cs.user = value;
            } else if (key == QLatin1String("password")) {
                cs.password = value;
            } else if (key == QLatin1String("dbname")) {
                cs.database = value;
            } else if (key == QLatin1String("pool_mode")) {
                if (value != QLatin1String("session") && value != QLatin1String("transaction")) {
                    malformed(QStringLiteral("pool_mode is session or transaction"));
                }
                cs.poolMode = value == QLatin1String("transaction")
                                  ? ConnectionString::PoolMode::Transaction
                                  : ConnectionString::PoolMode::Session;
            } else if (libpqParameter(key)) {
                // The rest are libpq's to take or refuse, as the installed
                // version knows them.
                cs.options.emplace_back(key, value);
            } else {
                malformed(QStringLiteral("unknown option (see libpq's parameters)"));
            }
        }
    }
    if (cs.database.isEmpty() || cs.database.contains(QLatin1Char('/'))) {
        malformed(QStringLiteral("no database name"));
    }
    return cs;
}

}  // namespace

std::vector<std::pair<QString, QString>> odbcPairs(const QString& text) {
    std::vector<std::pair<QString, QString>> pairs;
    if (!text.contains(u'=')) {
        pairs.emplace_back(QStringLiteral("DSN"), text.trimmed());
        return pairs;
    }
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0) {
            if (!text.mid(i).trimmed().isEmpty()) {
                malformed(QStringLiteral("an ODBC attribute without '='"));
            }
            break;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        if (key.isEmpty() || key.contains(u';')) {
            malformed(QStringLiteral("an ODBC attribute without a name"));
        }
        qsizetype end = eq + 1;
        QString value;
        if (end < text.size() && text[end] == u'{') {
            // A braced value may hold ';'; '}}' stands for '}'.
            ++end;
            bool closed = false;
            while (end < text.size()) {
                if (text[end] == u'}') {
                    if (end + 1 < text.size() && text[end + 1] == u'}') {
                        value += u'}';
                        end += 2;
                        continue;
                    }
                    closed = true;
                    ++end;
                    break;
                }
                value += text[end++];
            }
            if (!closed) malformed(QStringLiteral("an ODBC value whose '{' is not closed"));
            value = QLatin1Char('{') + value + QLatin1Char('}');
            while (end < text.size() && text[end] != u';') ++end;
        } else {
            const qsizetype semi = text.indexOf(u';', end);
            value = text.mid(end, (semi < 0 ? text.size() : semi) - end).trimmed();
            end = semi < 0 ? text.size() : semi;
        }
        pairs.emplace_back(key, value);
        i = end + 1;
    }
    return pairs;
}

bool secretKey(const QString& key) {
    const QString k = key.toUpper();
    return k.contains(QLatin1String("PWD")) || k.contains(QLatin1String("PASS")) ||
           k.contains(QLatin1String("SECRET")) || k.contains(QLatin1String("TOKEN"));
}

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
    // A plain path is an SQLite file: absolute, or relative written with ./
    // or ../, so that a mistyped scheme is never taken for a file name.
    if (t.startsWith(u'/') || t.startsWith(QLatin1String("./")) ||
        t.startsWith(QLatin1String("../"))) {
        cs.backend = Backend::Sqlite;
        cs.path = t;
        return cs;
    }
    if (t.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        cs.backend = Backend::Odbc;
        cs.odbc = t.mid(5).trimmed();
        if (cs.odbc.isEmpty()) malformed(QStringLiteral("no ODBC data source given"));
        const auto pairs = odbcPairs(cs.odbc);
        for (const auto& [k, v] : pairs) {
            if (k.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0 ||
                k.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0) {
                cs.user = v;
            }
        }
        return cs;
    }
    if (!t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        malformed(QStringLiteral("unknown store kind"));
    }
    return parsePostgres(t);
}

QString ConnectionString::redacted() const {
    if (backend == Backend::Sqlite) return QStringLiteral("sqlite:") + path;
    if (backend == Backend::Odbc) {
        const auto pairs = odbcPairs(odbc);
        if (pairs.size() == 1 && pairs.front().first == QLatin1String("DSN") &&
            !odbc.contains(u'=')) {
            return QStringLiteral("odbc:") + odbc;
        }
        QStringList kept;
        for (const auto& [k, v] : pairs) {
            if (!secretKey(k)) kept << k + QLatin1Char('=') + v;
        }
        return QStringLiteral("odbc:") + kept.join(u';');
    }
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty()) s += user + QLatin1Char('@');
    const bool socket = host.startsWith(QLatin1Char('/'));
    if (!socket) {
        const QStringList hosts = host.split(u',');
        const QStringList portList = ports.split(u',');
        QStringList entries;
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            QString e =
                hosts[i].contains(u':') ? QLatin1Char('[') + hosts[i] + QLatin1Char(']') : hosts[i];
            if (i < portList.size() && !portList[i].isEmpty()) e += QLatin1Char(':') + portList[i];
            entries << e;
        }
        s += entries.join(u',');
    }
    if (port > 0) s += QLatin1Char(':') + QString::number(port);
    s += QLatin1Char('/') + database;
    QStringList query;
    if (socket) query << QStringLiteral("host=") + host;
    if (socket && !ports.isEmpty()) query << QStringLiteral("port=") + ports;
    for (const auto& [k, v] : options) {
        if (!secretKey(k)) query << k + QLatin1Char('=') + v;
    }
    if (poolMode != PoolMode::Unsaid) {
        query << QStringLiteral("pool_mode=") + (poolMode == PoolMode::Transaction
                                                     ? QStringLiteral("transaction")
                                                     : QStringLiteral("session"));
    }
    if (!query.isEmpty()) s += QLatin1Char('?') + query.join(u'&');
    return s;
}

}  // namespace cs::store
