#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/DllExport.h"

namespace cs::host {

// The site key under which stored passwords are encoded: 32 random bytes,
// kept in the host configuration (site.key, mode 0600), shared by every
// terminal of one store. Never printed.
class CS_DLL_EXPORT SiteKey {
public:
    static constexpr std::size_t kSize = 32;

    // Reads the key file; throws std::runtime_error when it is missing,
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

// The stored encodings of a password. Both are deterministic, keyed, ASCII
// and at most 20 characters, so they fit the operator and history columns.
class CS_DLL_EXPORT Criptografa {
public:
    // The key the system passes to the legacy encoding.
    static constexpr int kLegacyKey = 1527;
    static constexpr std::size_t kEncodedSize = 20;

    explicit Criptografa(SiteKey key) : key_(std::move(key)) {}

    // Current encoding: HMAC-SHA-256 under the site key, base64url, 20 characters.
    [[nodiscard]] std::string CriptoPlus(std::string_view password) const;
    // Legacy encoding: HMAC-SHA-256 under the site key and the numeric key,
    // upper-case hexadecimal, 20 characters.
    [[nodiscard]] std::string Cripto(std::string_view password, int key) const;
    // True when the typed password matches the stored encoding (current or
    // legacy). Compares in constant time.
    [[nodiscard]] bool SenhaOK(std::string_view typed, std::string_view stored) const;

    // The key's fingerprint: a keyed hash of a fixed text, 64 lower-case
    // hexadecimal digits. Terminals holding the same key give the same one;
    // it tells nothing of the key.
    [[nodiscard]] std::string fingerprint() const;

private:
    SiteKey key_;
};

// MD5 over the bytes as they are, 32 lower-case hexadecimal digits; empty
// when the digest cannot be computed. The web-login digest.
[[nodiscard]] CS_DLL_EXPORT std::string md5Hex(std::string_view bytes) noexcept;

}  // namespace cs::host
