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
    return "md5";
}

std::optional<WebDigest> webDigestFrom(std::string_view text) noexcept {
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

std::optional<std::string> EncodingChoice::refusal(bool argon2) const {
    const bool costed = !schemes.empty() || current != 0 || web == WebDigest::Argon2id;
    if (costed && !argon2) {
        return "this store's passwords are encoded with Argon2id, which this terminal's build "
               "lacks; install a build with Argon2 (CONTROLESENHA_ARGON2=ON)";
    }
    if (current != 0 && !currentCost()) {
        return "this store's current encoding version " + std::to_string(current) +
               " is not recorded; set it again with 'controlesenha encoding set'";
    }
    return std::nullopt;
}

}  // namespace cs::service
