#include "host/Geralqel.h"

#include <QFile>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "host/HostError.h"
#include "store/Cp1252.h"

namespace cs::host {
namespace {

// A key's value in a section, or nothing. The file is read by hand
// rather than through QSettings, which would split a value at ',' or ';'
// (both may occur in a password) and quietly lose it. A value is taken as
// written to the end of its line; surrounding double quotes are dropped.
std::optional<QString> configValue(const QString& path, QLatin1String wantedSection,
                                   QLatin1String wantedKey) {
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
        if (section.compare(wantedSection, Qt::CaseInsensitive) != 0 ||
            line.left(eq).trimmed().compare(wantedKey, Qt::CaseInsensitive) != 0) {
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
        const std::optional<QString> url =
            configValue(settings.configFile(), QLatin1String("store"), QLatin1String("url"));
        if (url && !url->isEmpty()) return cp1252::fromUnicode(*url);
    }
    return cp1252::fromUnicode(QString(QStringLiteral("sqlite:") + settings.defaultStorePath()));
}

std::optional<double> configuredFormScale(const HostSettings& settings) {
    std::optional<QString> value;
    try {
        if (QFile::exists(settings.configFile())) {
            value =
                configValue(settings.configFile(), QLatin1String("screen"), QLatin1String("scale"));
        }
    } catch (const std::exception& e) {
        // The form still opens at its automatic size; the store's own lookup
        // reports the broken file where it matters.
        std::fprintf(stderr, "controlesenha: %s\n", e.what());
        return std::nullopt;
    }
    if (!value || value->isEmpty() ||
        value->compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    bool ok = false;
    const double factor = value->toDouble(&ok);
    if (ok && factor >= 0.5 && factor <= 4.0) return factor;
    std::fprintf(stderr,
                 "controlesenha: scale in [screen] of %s is neither auto nor a number from 0.5 "
                 "to 4; the automatic scale is used\n",
                 qPrintable(settings.configFile()));
    return std::nullopt;
}

}  // namespace cs::host
