#pragma once

#include <string>

#include "host/DllExport.h"
#include "host/HostSettings.h"

namespace cs::host {

// The connection string for the store, as an 8-bit string: the override of
// the settings, else [store] url= of the configuration file, else the
// embedded SQLite store in the user's data folder. Read anew at every call.
// Throws HostError (Configuration) for a configuration file that cannot be read or
// has a line that is not [section], key = value or a comment, and for a
// configuration folder or site key others may change (requirePrivateConfig;
// see docs/configuration.md).
[[nodiscard]] CS_DLL_EXPORT std::string _GetStringConexQel(const HostSettings& settings,
                                                           const std::string& alias);

}  // namespace cs::host
