#pragma once

#include <stdexcept>
#include <string>

#include "host/DllExport.h"

namespace cs::host {

// The host routines' failures: what went wrong, as the service tells
// failures apart, and a one-line text that never holds a password or a
// value read from the configuration.
class CS_DLL_EXPORT HostError : public std::runtime_error {
public:
    enum class Kind {
        Configuration,      // the configuration cannot be read, is malformed, or is exposed
        SiteKey,            // the site key is missing, unreadable, malformed, or cannot be made
        Cryptography,       // the cryptographic library is missing or failed, no random bytes
        Argon2Unavailable,  // this build has no Argon2id
        Argon2Refused,      // Argon2id refused its parameters
    };

    HostError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    [[nodiscard]] Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

}  // namespace cs::host
