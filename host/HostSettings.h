#pragma once

#include <QString>
#include <optional>

#include "host/DllExport.h"

namespace cs::host {

// Where the host library finds its configuration. Read from the environment
// once, by the host side only; the module itself reads no environment.
//   CONTROLESENHA_STORE       connection string (wins over the file)
//   CONTROLESENHA_CONFIG_DIR  configuration folder (default: $XDG_CONFIG_HOME/controlesenha)
//   XDG_DATA_HOME             where the embedded default store lives
// See docs/configuration.md.
class CS_DLL_EXPORT HostSettings {
public:
    [[nodiscard]] static HostSettings fromEnvironment();
    // Explicit folders, for tests and tools; no environment is read.
    [[nodiscard]] static HostSettings at(const QString& configDir, const QString& dataDir);

    // A connection string that wins over everything else (--store, or the variable).
    [[nodiscard]] HostSettings withStore(const QString& connectionString) const;

    [[nodiscard]] const std::optional<QString>& storeOverride() const noexcept { return store_; }
    [[nodiscard]] const QString& configDir() const noexcept { return configDir_; }
    [[nodiscard]] QString configFile() const;   // controlesenha.conf
    [[nodiscard]] QString siteKeyFile() const;  // site.key
    [[nodiscard]] QString defaultStorePath() const;

private:
    std::optional<QString> store_;
    QString configDir_;
    QString dataDir_;
};

// Refuses (HostError, Configuration: one line with the command that fixes it) a
// configuration folder that users other than its owner may write (they could
// put a configuration or a site key of their own in it), and a site key in it
// that others may read or anyone but its owner may write. What is missing passes.
CS_DLL_EXPORT void requirePrivateConfig(const QString& folder);

// The forms' scale set in the configuration file (section [screen], key
// scale): a factor from 0.5 to 4, or nothing for the automatic choice from
// the screen ("auto", no such key, or a value that is neither, which is
// reported on stderr: a terminal's form must open whatever the file says).
[[nodiscard]] CS_DLL_EXPORT std::optional<double> configuredFormScale(const HostSettings& settings);

}  // namespace cs::host
