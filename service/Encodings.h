#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/Criptografa.h"
#include "service/EncodingChoice.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"

// The store's choice of password encoding and web digest, what a password
// write stores under them, and the report of what the store holds.
namespace cs::service {

// The store's choices, read anew.
[[nodiscard]] EncodingChoice readEncodingChoice(TrdmControleSenha& rdm);

// Makes the HMAC encoding (no cost) or Argon2id with the cost the store's
// current encoding, in one transaction with its event. A cost the store used
// before takes its version again; a new one a new version. Throws Failure
// when this build lacks Argon2, the cost is refused, or the store has used
// every version. Returns the version now current (0: HMAC).
struct EncodingSet {
    int version = 0;
    bool changed = false;  // false: it was the current one already
};
[[nodiscard]] EncodingSet setEncoding(TrdmControleSenha& rdm,
                                      const std::optional<host::Argon2Cost>& cost,
                                      const Actor& actor);

// The bounds `encoding set` accepts.
inline constexpr std::uint32_t kMinMemoryKiB = 1024;
inline constexpr std::uint32_t kMaxMemoryKiB = 4u * 1024 * 1024;
inline constexpr std::uint32_t kMaxTime = 100;

// Inside a transaction: the store's web digest from now on. Throws Failure
// for argon2id when this build lacks Argon2.
void writeWebDigestKind(TrdmControleSenha& rdm, WebDigest kind);

// A new password as a write stores it: its encoding under the store's
// current scheme and its web digest under the store's web digest. Made
// before the write's transaction, so the row's lock is not held while
// Argon2id runs.
struct NewPassword {
    std::string encoded;
    std::optional<std::string> md5;  // the MD5 column: null unless the web digest is MD5
    std::optional<std::string> phc;  // the salted web digest, under argon2id
};
[[nodiscard]] NewPassword encodeNewPassword(TrdmControleSenha& rdm, const std::string& password);

// Inside a write's transaction: the operator's salted web digest removed,
// and written again when there is one. Nothing on a store without the table.
void writeSaltedDigest(TrdmControleSenha& rdm, const std::string& code,
                       const std::optional<std::string>& phc);

// What the store holds, under each scheme.
struct SchemeCount {
    std::string
        scheme;  // "hmac", "argon2id", "none" (no password), "unknown" (a version not recorded)
    std::optional<host::EncodingScheme> costed;
    std::int32_t count = 0;
};
struct DigestReport {
    EncodingChoice choice;
    std::vector<SchemeCount> operators;
    std::vector<SchemeCount> history;
    std::int32_t md5 = 0;       // operators with an MD5 web digest
    std::int32_t argon2id = 0;  // operators with a salted one
    std::int32_t withoutWebDigest = 0;
};
[[nodiscard]] DigestReport digestReport(TrdmControleSenha& rdm);

}  // namespace cs::service
