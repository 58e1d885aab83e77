/*
 * Builds the folders and store override the host library reads its configuration from, either from
 * the environment or from explicit folders, and derives the configuration file, site key and
 * default store paths from them. requirePrivateConfig checks the configuration folder, then the
 * site key in it, and throws on the first exposure found.
 */
#include "host/HostSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

#include "host/HostError.h"
#include "store/PrivateFile.h"

namespace cs::host {

HostSettings HostSettings::fromEnvironment() {
    HostSettings s;
    const QString store = qEnvironmentVariable("CONTROLESENHA_STORE");
    // A value of blanks only counts as unset, so the store falls back to the file or the default.
    if (!store.trimmed().isEmpty()) s.store_ = store;
    s.configDir_ = qEnvironmentVariable("CONTROLESENHA_CONFIG_DIR");
    // An empty variable means the default folder under the user's generic configuration location.
    if (s.configDir_.isEmpty()) {
        s.configDir_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/controlesenha");
    }
    s.dataDir_ = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/controlesenha");
    return s;
}

HostSettings HostSettings::at(const QString& configDir, const QString& dataDir) {
    HostSettings s;
    s.configDir_ = configDir;
    s.dataDir_ = dataDir;
    return s;
}

HostSettings HostSettings::withStore(const QString& connectionString) const {
    HostSettings s = *this;
    s.store_ = connectionString;
    return s;
}

QString HostSettings::configFile() const {
    return configDir_ + QStringLiteral("/controlesenha.conf");
}

QString HostSettings::siteKeyFile() const {
    return configDir_ + QStringLiteral("/site.key");
}

QString HostSettings::defaultStorePath() const {
    return dataDir_ + QStringLiteral("/controlesenha.db");
}

void requirePrivateConfig(const QString& folder) {
    QString why = store::exposedFolder(folder, QStringLiteral("the configuration folder"));
    if (why.isEmpty()) {
        // The site key is checked only when the folder passed, so one message names one problem;
        // at() with an empty data folder just builds the key's path.
        why = store::exposedFile(HostSettings::at(folder, {}).siteKeyFile(),
                                 QStringLiteral("the site key"));
    }
    if (!why.isEmpty()) throw HostError(HostError::Kind::Configuration, why.toStdString());
}

}  // namespace cs::host
