#include "Geralqel.h"

#include <QFile>
#include <QSettings>
#include <stdexcept>

#include "Cp1252.h"

namespace cs::host {

std::string _GetStringConexQel(const HostSettings& settings, const std::string& /*alias*/) {
    if (settings.storeOverride()) return cp1252::fromUnicode(*settings.storeOverride());
    if (QFile::exists(settings.configFile())) {
        QSettings file(settings.configFile(), QSettings::IniFormat);
        if (file.status() != QSettings::NoError) {
            throw std::runtime_error("cannot read the configuration file " +
                                     settings.configFile().toStdString());
        }
        const QString url = file.value(QStringLiteral("store/url")).toString().trimmed();
        if (!url.isEmpty()) return cp1252::fromUnicode(url);
    }
    return cp1252::fromUnicode(QString(QStringLiteral("sqlite:") + settings.defaultStorePath()));
}

}  // namespace cs::host
