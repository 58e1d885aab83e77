/*
 * Maps the web digest kinds to and from their names, and judges from the store's recorded choices
 * whether this terminal can serve the store.
 */
#include "service/EncodingChoice.h"

#include <algorithm>

namespace cs::service {

const char* webDigestText(WebDigest kind) noexcept {
    switch (kind) {
        case WebDigest::Md5:
            return "md5";
        case WebDigest::Argon2id:
            return "argon2id";
        case WebDigest::None:
            return "none";
    }
    // This is reached only by a value outside the enumerators.
    return "md5";
}

std::optional<WebDigest> webDigestFrom(std::string_view text) noexcept {
    // The names must match exactly: "MD5" gives no kind.
    for (const WebDigest kind : {WebDigest::Md5, WebDigest::Argon2id, WebDigest::None}) {
        if (text == webDigestText(kind)) return kind;
    }
    return std::nullopt;
}

std::optional<host::Argon2Cost> EncodingChoice::currentCost() const {
    const auto found =
        std::find_if(schemes.begin(), schemes.end(),
                     [&](const host::EncodingScheme& e) { return e.version == current; });
    if (found == schemes.end()) return std::nullopt;
    return found->cost;
}

std::optional<Failure> EncodingChoice::refusal(bool argon2) const {
    // Even with no schemes and current 0, an argon2id web digest needs Argon2. A missing Argon2 is
    // reported before an unrecorded version.
    const bool costed = !schemes.empty() || current != 0 || web == WebDigest::Argon2id;
    if (costed && !argon2) return Failure::argon2Lacking();
    if (current != 0 && !currentCost()) return Failure::encodingUnrecorded(current);
    return std::nullopt;
}

}  // namespace cs::service
