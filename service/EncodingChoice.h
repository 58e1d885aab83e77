#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Criptografa.h"
#include "service/Failure.h"

namespace cs::service {

// What the store keeps beside the operators' passwords for web logins.
enum class WebDigest {
    Md5,       // the unsalted MD5 of the password, in the operator's row (the default)
    Argon2id,  // a salted PHC string in SENHAWEB; the MD5 column cleared
    None,      // nothing
};
[[nodiscard]] const char* webDigestText(WebDigest kind) noexcept;
[[nodiscard]] std::optional<WebDigest> webDigestFrom(std::string_view text) noexcept;

// The store's choices of encoding and web digest, as read from it.
struct EncodingChoice {
    std::vector<host::EncodingScheme> schemes;  // every costed version the store recorded
    int current = 0;                            // 0: the HMAC encoding
    WebDigest web = WebDigest::Md5;
    bool stored = false;  // the store holds a row of choices

    // The cost of the current encoding's version; empty for HMAC.
    [[nodiscard]] std::optional<host::Argon2Cost> currentCost() const;
    // Why a terminal that can (or cannot) compute Argon2id must refuse this
    // store (EncodingUnavailable); empty when it can serve it. A store that ever
    // recorded a costed version holds values only Argon2id verifies.
    [[nodiscard]] std::optional<Failure> refusal(bool argon2) const;
};

}  // namespace cs::service
