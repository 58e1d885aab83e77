#include "host/Geralqel.h"

#include <QFile>
#include <optional>
#include <stdexcept>

#include "host/HostError.h"
#include "store/Cp1252.h"

namespace cs::host {
namespace {

// The url= of the [store] section, or nothing. The file is read by hand
// rather than through QSettings, which would split a value at ',' or ';'
// (both may occur in a password) and quietly lose it. A value is taken as
// written to the end of its line; surrounding double quotes are dropped.
std::optional<QString> storeUrl(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw HostError(HostError::Kind::Configuration, "cannot read the configuration file " +
                                                            path.toStdString() + ": " +
                                                            file.errorString().toStdString());
    }
    std::optional<QString> url;
    QString section;
    int number = 0;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            // The line itself is not repeated: it may hold a password.
            throw HostError(HostError::Kind::Configuration,
                            "line " + std::to_string(number) + " of the configuration file " +
                                path.toStdString() +
                                " is neither [section], key = value nor a comment");
        }
        if (section.compare(QLatin1String("store"), Qt::CaseInsensitive) != 0 ||
            line.left(eq).trimmed().compare(QLatin1String("url"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        url = value;
    }
    return url;
}

}  // namespace

std::string _GetStringConexQel(const HostSettings& settings, const std::string& /*alias*/) {
    // Checked at every connect, before the store is touched: a terminal whose
    // configuration others may change uses no store.
    requirePrivateConfig(settings.configDir());
    if (settings.storeOverride()) return cp1252::fromUnicode(*settings.storeOverride());
    if (QFile::exists(settings.configFile())) {
        const std::optional<QString> url = storeUrl(settings.configFile());
        if (url && !url->isEmpty()) return cp1252::fromUnicode(*url);
    }
    return cp1252::fromUnicode(QString(QStringLiteral("sqlite:") + settings.defaultStorePath()));
}

}  // namespace cs::host
