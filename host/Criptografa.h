#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/DllExport.h"

namespace cs::host {

// The site key under which stored passwords are encoded: 32 random bytes,
// kept in the host configuration (site.key, mode 0600), shared by every
// terminal of one store. Never printed.
class CS_DLL_EXPORT SiteKey {
public:
    static constexpr std::size_t kSize = 32;

    // Reads the key file; throws HostError (SiteKey) when it is missing,
    // malformed, or readable by users other than its owner and group.
    [[nodiscard]] static SiteKey load(const QString& path);
    // Creates the key file with a new random key unless it exists; true when created.
    static bool createIfMissing(const QString& path);
    // A fixed key, for tests.
    [[nodiscard]] static SiteKey fromBytes(const std::array<std::uint8_t, kSize>& bytes);

    SiteKey(const SiteKey&) = default;
    SiteKey& operator=(const SiteKey&) = default;
    ~SiteKey();

    [[nodiscard]] const std::array<std::uint8_t, kSize>& bytes() const noexcept { return bytes_; }

private:
    SiteKey() = default;
    std::array<std::uint8_t, kSize> bytes_{};
};

// What one Argon2id (RFC 9106) computation costs: memory in KiB, passes, lanes.
struct Argon2Cost {
    std::uint32_t memoryKiB = 0;
    std::uint32_t time = 0;
    std::uint32_t parallelism = 1;
    bool operator==(const Argon2Cost&) const = default;
};

// One costed encoding a store has used: its version, the character that
// marks the values stored under it, and its cost.
struct EncodingScheme {
    int version = 0;  // 1 to kMaxVersion
    Argon2Cost cost;
    bool operator==(const EncodingScheme&) const = default;
};

// Whether this build can compute Argon2id (the CONTROLESENHA_ARGON2 option).
[[nodiscard]] CS_DLL_EXPORT bool argon2Available() noexcept;

// The cost that takes 50 to 100 ms on a terminal of two cores (bench/README.md).
inline constexpr Argon2Cost kDefaultArgon2Cost{32768, 2, 1};

// Raw Argon2id of the password with the salt, `length` bytes; throws
// HostError (Argon2Unavailable, Argon2Refused) when this build lacks Argon2
// or the cost is refused.
[[nodiscard]] CS_DLL_EXPORT std::string argon2idRaw(std::string_view password,
                                                    std::string_view salt, const Argon2Cost& cost,
                                                    std::size_t length);
// A salted PHC string ($argon2id$v=19$m=..,t=..,p=..$salt$hash) with 16 random
// bytes of salt and a 32-byte hash, as Argon2 libraries verify it.
[[nodiscard]] CS_DLL_EXPORT std::string argon2idPhc(std::string_view password,
                                                    const Argon2Cost& cost);

// The stored encodings of a password. All are deterministic, keyed, ASCII
// and at most 20 characters, so they fit the operator and history columns.
// A costed encoding is marked: "$A", its version's character, then 17
// characters of base64url (102 bits); an unmarked value is the HMAC encoding
// (current or legacy), whose characters never include "$".
class CS_DLL_EXPORT Criptografa {
public:
    // The key the system passes to the legacy encoding.
    static constexpr int kLegacyKey = 1527;
    static constexpr std::size_t kEncodedSize = 20;
    static constexpr int kMaxVersion = 35;

    explicit Criptografa(SiteKey key) : key_(std::move(key)) {}

    // The store's costed encodings, every version it ever recorded, and the
    // one it writes now (0: the HMAC encoding). Values under a version not
    // given here are recognised by no one. Throws std::invalid_argument when
    // the current version is not among them.
    void setSchemes(std::vector<EncodingScheme> schemes, int current);
    [[nodiscard]] const std::vector<EncodingScheme>& schemes() const noexcept { return schemes_; }
    [[nodiscard]] int currentVersion() const noexcept { return current_; }

    // Current encoding: the store's choice. Without one (the default, and
    // for a store left on HMAC) HMAC-SHA-256 under the site key, base64url,
    // 20 characters; under a costed version its marked Argon2id encoding.
    [[nodiscard]] std::string CriptoPlus(std::string_view password) const;
    // The HMAC encoding, whatever the store's choice.
    [[nodiscard]] std::string hmacEncoding(std::string_view password) const;
    // The marked Argon2id encoding under a version given by setSchemes;
    // throws std::invalid_argument for another.
    [[nodiscard]] std::string costedEncoding(std::string_view password, int version) const;
    // The marker's character of a version, and the version a stored value is
    // marked with (0: unmarked, -1: marked but malformed).
    [[nodiscard]] static char versionMark(int version);
    [[nodiscard]] static int markedVersion(std::string_view stored) noexcept;
    // Legacy encoding: HMAC-SHA-256 under the site key and the numeric key,
    // upper-case hexadecimal, 20 characters.
    [[nodiscard]] std::string Cripto(std::string_view password, int key) const;
    // True when the typed password matches the stored encoding (any scheme
    // the store has used, or legacy). Compares in constant time.
    [[nodiscard]] bool SenhaOK(std::string_view typed, std::string_view stored) const;

    // The key's fingerprint: a keyed hash of a fixed text, 64 lower-case
    // hexadecimal digits. Terminals holding the same key give the same one;
    // it tells nothing of the key.
    [[nodiscard]] std::string fingerprint() const;

private:
    SiteKey key_;
    std::vector<EncodingScheme> schemes_;
    int current_ = 0;
};

// One typed password against many stored values (the history rule): its
// encoding under each scheme is computed once, when a value of that scheme
// is first met, and every buffer is wiped when it goes.
class CS_DLL_EXPORT EncodingMatcher {
public:
    EncodingMatcher(const Criptografa& crypto, std::string_view password);
    ~EncodingMatcher();
    EncodingMatcher(const EncodingMatcher&) = delete;
    EncodingMatcher& operator=(const EncodingMatcher&) = delete;

    // Whether the stored value holds the password; compares in constant time.
    [[nodiscard]] bool matches(std::string_view stored);

private:
    const std::string& encoded(int version);  // 0: HMAC; -1: legacy

    const Criptografa& crypto_;
    std::string password_;
    std::vector<std::pair<int, std::string>> encodings_;
};

// MD5 over the bytes as they are, 32 lower-case hexadecimal digits; empty
// when the digest cannot be computed. The web-login digest.
[[nodiscard]] CS_DLL_EXPORT std::string md5Hex(std::string_view bytes) noexcept;

}  // namespace cs::host
