/*
 * Computes and checks the keyed encodings of stored passwords. A SiteKey, loaded from or created
 * in a private key file, feeds hmac(). Its domain-separated HMAC-SHA-256 gives the HMAC and legacy
 * encodings and the salt of the Argon2id costed encoding. Criptografa picks the encoding to write
 * from the schemes given to setSchemes. EncodingMatcher caches one password's encoding per scheme
 * while it matches stored values in constant time. libcrypto is opened through the LibCrypto
 * singleton on the first call that needs it, fingerprint() rebuilds HMAC over Qt's SHA-256
 * instead, and secret buffers are wiped with explicit_bzero on both normal and error paths.
 */
#include "host/Criptografa.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>  // types and prototypes only: the library is loaded on first use
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef CS_HAVE_ARGON2
#include <argon2.h>
#endif

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/HostError.h"
#include "host/HostSettings.h"
#include "store/PrivateFile.h"

namespace cs::host {
namespace {

using Digest = std::array<unsigned char, 32>;

// OpenSSL's libcrypto, loaded when a password is first encoded rather than
// when the program starts: it is the largest library the system uses, and
// a form that is opened and left never needs it. Kept until the host
// library is unloaded.
class LibCrypto {
public:
    // The table is built once, on the first call. When dlopen or any symbol lookup failed, that
    // call and every later one throws the same Cryptography error with the stored reason, because
    // the static is never rebuilt. Once this returns, every pointer member may be called.
    static const LibCrypto& get() {
        static const LibCrypto lib;
        if (lib.handle_ == nullptr) {
            throw HostError(
                HostError::Kind::Cryptography,
                "the cryptographic library libcrypto.so.3 cannot be loaded: " + lib.why_);
        }
        return lib;
    }
    LibCrypto(const LibCrypto&) = delete;
    LibCrypto& operator=(const LibCrypto&) = delete;
    ~LibCrypto() {
        if (handle_ != nullptr) dlclose(handle_);
    }

    // These function pointers are typed from the OpenSSL prototypes, so each call through them is
    // checked against the real signature. All of them stay null unless every lookup succeeds.
    decltype(&::HMAC) HMAC = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::EVP_md5) EVP_md5 = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex = nullptr;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate = nullptr;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex = nullptr;
    decltype(&::EVP_EncodeBlock) EVP_EncodeBlock = nullptr;
    decltype(&::RAND_bytes) RAND_bytes = nullptr;

private:
    LibCrypto() {
        void* h = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            const char* e = dlerror();
            why_ = e != nullptr ? e : "not found";
            return;
        }
        // The && chain stops at the first missing symbol. The handle is then closed and handle_
        // stays null, so get() throws rather than hand out a partly bound table.
        const bool all = bind(h, HMAC, "HMAC") && bind(h, EVP_sha256, "EVP_sha256") &&
                         bind(h, EVP_md5, "EVP_md5") && bind(h, EVP_MD_CTX_new, "EVP_MD_CTX_new") &&
                         bind(h, EVP_MD_CTX_free, "EVP_MD_CTX_free") &&
                         bind(h, EVP_DigestInit_ex, "EVP_DigestInit_ex") &&
                         bind(h, EVP_DigestUpdate, "EVP_DigestUpdate") &&
                         bind(h, EVP_DigestFinal_ex, "EVP_DigestFinal_ex") &&
                         bind(h, EVP_EncodeBlock, "EVP_EncodeBlock") &&
                         bind(h, RAND_bytes, "RAND_bytes");
        if (!all) {
            why_ = "a function is missing";
            dlclose(h);
            return;
        }
        handle_ = h;
    }
    template <class F>
    static bool bind(void* h, F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(h, name));
        return f != nullptr;
    }

    void* handle_ = nullptr;
    std::string why_;
};

// Compares in a time that does not depend on where the bytes differ.
bool sameBytes(const char* a, const char* b, std::size_t n) noexcept {
    // volatile keeps the loop from stopping at the first difference, since every byte is ORed in.
    // Callers must compare the lengths themselves first.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < n; ++i) {
        diff = static_cast<unsigned char>(
            diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
    }
    return diff == 0;
}

// Runs HMAC-SHA-256 under the site key over the domain, a zero byte, then the message. For
// example, domain "CriptoPlus" and password "abc" give the bytes CriptoPlus\0abc.
Digest hmac(const SiteKey& key, std::string_view domain, std::string_view message) {
    // The domain keeps the two encodings apart even for the same password.
    std::string input;
    input.reserve(domain.size() + 1 + message.size());
    input.append(domain).push_back('\0');
    input.append(message);
    Digest out{};
    unsigned int len = 0;
    const unsigned char* ok = nullptr;
    // The password copy in input is wiped whether HMAC runs or LibCrypto::get throws. A null
    // return or a length other than 32 then becomes a Cryptography error.
    try {
        const LibCrypto& c = LibCrypto::get();
        ok = c.HMAC(c.EVP_sha256(), key.bytes().data(), static_cast<int>(key.bytes().size()),
                    reinterpret_cast<const unsigned char*>(input.data()), input.size(), out.data(),
                    &len);
    } catch (...) {
        explicit_bzero(input.data(), input.size());
        throw;
    }
    explicit_bzero(input.data(), input.size());
    if (ok == nullptr || len != out.size())
        throw HostError(HostError::Kind::Cryptography, "HMAC-SHA-256 failed");
    return out;
}

// Writes two digits per byte, high nibble first, from the given 16-character alphabet: 0xA7 gives
// "a7" or "A7".
std::string toHex(const unsigned char* p, std::size_t n, const char* digits) {
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 0x0F]);
    }
    return s;
}

// Gives the value of one hexadecimal digit in either case, or -1 for any other character, which
// SiteKey::load takes as malformed.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// base64url without padding (RFC 4648, section 5).
std::string base64url(const unsigned char* p, std::size_t n) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((n * 4 + 2) / 3);
    std::uint32_t bits = 0;
    int held = 0;
    // Bits enter eight at a time, and whenever six or more are held, the top six become one
    // character. Only the low bits of the word are read, so bits shifted out above do no harm.
    for (std::size_t i = 0; i < n; ++i) {
        bits = (bits << 8) | p[i];
        held += 8;
        while (held >= 6) {
            held -= 6;
            out.push_back(kDigits[(bits >> held) & 0x3F]);
        }
    }
    // The 2 or 4 bits left over are shifted up and padded with zero bits into one last character,
    // and no '=' is added. So 13 bytes, or 104 bits, give 17 full characters plus an 18th.
    if (held > 0) out.push_back(kDigits[(bits << (6 - held)) & 0x3F]);
    bits = 0;
    return out;
}

// The characters that mark a costed encoding's version, 1 first.
constexpr std::string_view kVersionMarks = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// There is one mark per version, so versions and marks stay one to one: version 1 is '1', version
// 10 is 'A' and version 35 is 'Z'.
static_assert(kVersionMarks.size() == Criptografa::kMaxVersion);
constexpr std::string_view kCostedPrefix = "$A";
// Bytes of Argon2id output kept: base64url gives 18 characters, of which 17
// fit beside the marker (102 bits).
constexpr std::size_t kCostedBytes = 13;
// 20 characters in all, minus two for "$A" and one for the mark, leaves 17.
constexpr std::size_t kCostedChars = Criptografa::kEncodedSize - kCostedPrefix.size() - 1;

}  // namespace

// This is fixed at build time by CS_HAVE_ARGON2, so callers can check it before argon2idRaw or
// argon2idPhc throw Argon2Unavailable.
bool argon2Available() noexcept {
#ifdef CS_HAVE_ARGON2
    return true;
#else
    return false;
#endif
}

std::string argon2idRaw(std::string_view password, std::string_view salt, const Argon2Cost& cost,
                        std::size_t length) {
#ifdef CS_HAVE_ARGON2
    std::string out(length, '\0');
    const int rc = argon2id_hash_raw(cost.time, cost.memoryKiB, cost.parallelism, password.data(),
                                     password.size(), salt.data(), salt.size(), out.data(), length);
    // The output buffer is wiped before the refusal is raised.
    if (rc != ARGON2_OK) {
        explicit_bzero(out.data(), out.size());
        throw HostError(
            HostError::Kind::Argon2Refused,
            std::string("Argon2id refused its parameters: ") + argon2_error_message(rc));
    }
    return out;
#else
    (void)password;
    (void)salt;
    (void)cost;
    (void)length;
    throw HostError(HostError::Kind::Argon2Unavailable,
                    "this build has no Argon2id (built with CONTROLESENHA_ARGON2=OFF)");
#endif
}

std::string argon2idPhc(std::string_view password, const Argon2Cost& cost) {
#ifdef CS_HAVE_ARGON2
    constexpr std::size_t kSalt = 16;
    constexpr std::size_t kHash = 32;
    std::array<unsigned char, kSalt> salt{};
    // Unlike the costed encoding's salt, this salt is random on each call, so two calls on one
    // password give different strings. libcrypto is loaded here if it is not loaded yet.
    if (LibCrypto::get().RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw HostError(HostError::Kind::Cryptography, "no random bytes for a web digest's salt");
    }
    // argon2_encodedlen counts the terminating zero byte, so the buffer has room for it, and the
    // string is cut at the first zero once it is written.
    std::string out(
        argon2_encodedlen(cost.time, cost.memoryKiB, cost.parallelism, kSalt, kHash, Argon2_id),
        '\0');
    const int rc =
        argon2id_hash_encoded(cost.time, cost.memoryKiB, cost.parallelism, password.data(),
                              password.size(), salt.data(), kSalt, kHash, out.data(), out.size());
    if (rc != ARGON2_OK) {
        throw HostError(
            HostError::Kind::Argon2Refused,
            std::string("Argon2id refused its parameters: ") + argon2_error_message(rc));
    }
    out.resize(std::strlen(out.c_str()));
    return out;
#else
    (void)password;
    (void)cost;
    throw HostError(HostError::Kind::Argon2Unavailable,
                    "this build has no Argon2id (built with CONTROLESENHA_ARGON2=OFF)");
#endif
}

// Every SiteKey, copies included, zeroes its bytes when destroyed, so a key dropped on an error
// path is wiped too.
SiteKey::~SiteKey() {
    explicit_bzero(bytes_.data(), bytes_.size());
}

SiteKey SiteKey::fromBytes(const std::array<std::uint8_t, kSize>& bytes) {
    SiteKey k;
    k.bytes_ = bytes;
    return k;
}

SiteKey SiteKey::load(const QString& path) {
    // A key any user of the machine may read lets them compute every stored
    // encoding, and one they may replace (the file, or the folder it is in)
    // lets them choose it; its group may share it with the terminal's user.
    requirePrivateConfig(QFileInfo(path).absolutePath());
    // A non-empty text from exposedFile is the reason the file is refused, and it becomes the
    // error message. Nothing is read until this check passes.
    if (const QString why = store::exposedFile(path, QStringLiteral("the site key"));
        !why.isEmpty()) {
        throw HostError(HostError::Kind::SiteKey, why.toStdString());
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw HostError(HostError::Kind::SiteKey,
                        "the site key " + path.toStdString() +
                            " cannot be read; create it with 'controlesenha init'");
    }
    // Surrounding whitespace, such as the newline createIfMissing writes, is trimmed. What remains
    // must be exactly 64 hexadecimal digits.
    QByteArray text = f.readAll().trimmed();
    SiteKey k;
    const bool sized = text.size() == static_cast<qsizetype>(kSize * 2);
    // Each pair of digits gives one byte, high digit first. The key is returned only after the
    // last byte, so a wrong length or any bad digit falls through to the wipe and the throw.
    for (std::size_t i = 0; sized && i < kSize; ++i) {
        const int hi = hexValue(text[static_cast<qsizetype>(2 * i)]);
        const int lo = hexValue(text[static_cast<qsizetype>(2 * i + 1)]);
        if (hi < 0 || lo < 0) break;
        k.bytes_[i] = static_cast<std::uint8_t>(hi << 4 | lo);
        if (i + 1 == kSize) {
            explicit_bzero(text.data(), static_cast<std::size_t>(text.size()));
            return k;
        }
    }
    explicit_bzero(text.data(), static_cast<std::size_t>(text.size()));
    throw HostError(HostError::Kind::SiteKey,
                    "the site key " + path.toStdString() + " is malformed");
}

bool SiteKey::createIfMissing(const QString& path) {
    // An existing path is left alone, whatever it holds, and reported as not created.
    if (QFileInfo::exists(path)) return false;
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder this call made is set to 0700. An existing folder keeps its permissions and
    // must still pass requirePrivateConfig.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
        // A new configuration folder is its owner's, whatever the umask.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    requirePrivateConfig(folder);
    std::array<unsigned char, kSize> raw{};
    if (LibCrypto::get().RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        throw HostError(HostError::Kind::Cryptography, "no random bytes for a new site key");
    }
    // The 32 random bytes become 64 lower-case hex digits and a newline, the form load accepts,
    // and the raw bytes are wiped at once.
    std::string hex = toHex(raw.data(), raw.size(), "0123456789abcdef");
    explicit_bzero(raw.data(), raw.size());
    hex.push_back('\n');
    // O_EXCL: two terminals initialising at once must not overwrite each other's key.
    const QByteArray native = QFile::encodeName(path);
    // Mode 0600 applies because the file must be new. If another process created it first, EEXIST
    // returns false, as for an existing file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        explicit_bzero(hex.data(), hex.size());
        if (errno == EEXIST) return false;
        throw HostError(HostError::Kind::SiteKey,
                        "cannot create the site key " + path.toStdString());
    }
    // A short write or a failed fsync counts as failure. The partial file is then unlinked, so
    // load never finds a truncated key and a later call can create the key again.
    const bool written =
        ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
    ::close(fd);
    explicit_bzero(hex.data(), hex.size());
    if (!written) {
        ::unlink(native.constData());
        throw HostError(HostError::Kind::SiteKey,
                        "cannot write the site key " + path.toStdString());
    }
    return true;
}

// Every version is checked before anything is stored, so a refused call keeps the earlier schemes
// and current version. Current 0 needs no scheme: schemes {1, 2} accept current 0, 1 or 2 and
// refuse 3.
void Criptografa::setSchemes(std::vector<EncodingScheme> schemes, int current) {
    for (const EncodingScheme& e : schemes) {
        if (e.version < 1 || e.version > kMaxVersion) {
            throw std::invalid_argument("an encoding version must be from 1 to " +
                                        std::to_string(kMaxVersion));
        }
    }
    const bool known =
        current == 0 || std::any_of(schemes.begin(), schemes.end(),
                                    [&](const EncodingScheme& e) { return e.version == current; });
    if (!known) {
        throw std::invalid_argument("the current encoding version " + std::to_string(current) +
                                    " is not recorded");
    }
    schemes_ = std::move(schemes);
    current_ = current;
}

// Version 0 writes the unmarked HMAC encoding. Any other version writes the costed encoding, whose
// scheme setSchemes has checked is recorded.
std::string Criptografa::CriptoPlus(std::string_view password) const {
    return current_ == 0 ? hmacEncoding(password) : costedEncoding(password, current_);
}

char Criptografa::versionMark(int version) {
    if (version < 1 || version > kMaxVersion) {
        throw std::invalid_argument("an encoding version must be from 1 to " +
                                    std::to_string(kMaxVersion));
    }
    return kVersionMarks[static_cast<std::size_t>(version - 1)];
}

// Only values that begin with "$A" count as marked. A marked value must be exactly 20 characters
// with a known mark at index 2: "$AA" plus 17 characters is version 10, while "$A!" plus 17
// characters, or any other length, gives -1.
int Criptografa::markedVersion(std::string_view stored) noexcept {
    if (!stored.starts_with(kCostedPrefix)) return 0;
    if (stored.size() != kEncodedSize) return -1;
    const std::size_t at = kVersionMarks.find(stored[kCostedPrefix.size()]);
    return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

std::string Criptografa::costedEncoding(std::string_view password, int version) const {
    const auto scheme = std::find_if(schemes_.begin(), schemes_.end(),
                                     [&](const EncodingScheme& e) { return e.version == version; });
    // An unrecorded version, 0 included, is refused here before any hashing.
    if (scheme == schemes_.end()) {
        throw std::invalid_argument("the store records no encoding version " +
                                    std::to_string(version));
    }
    // The salt comes from the site key: the encoding stays deterministic, so
    // the history compares values, and a copy of the store without the key
    // cannot be attacked at all.
    Digest salt = hmac(key_, "controlesenha-argon2id", {});
    // Argon2id gets the 32 digest bytes as salt and yields 13 bytes. The salt is wiped whether the
    // call succeeds or throws.
    std::string raw;
    try {
        raw = argon2idRaw(password,
                          std::string_view(reinterpret_cast<const char*>(salt.data()), salt.size()),
                          scheme->cost, kCostedBytes);
    } catch (...) {
        explicit_bzero(salt.data(), salt.size());
        throw;
    }
    explicit_bzero(salt.data(), salt.size());
    // The 13 bytes give 18 base64url characters, and the first 17 follow "$A" and the mark, making
    // 20 in all.
    std::string text = base64url(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    explicit_bzero(raw.data(), raw.size());
    std::string out(kCostedPrefix);
    out.push_back(versionMark(version));
    out.append(text, 0, kCostedChars);
    explicit_bzero(text.data(), text.size());
    return out;
}

std::string Criptografa::hmacEncoding(std::string_view password) const {
    Digest d = hmac(key_, "CriptoPlus", password);
    // base64url without padding: 32 bytes give 43 characters; 20 are kept (120 bits).
    std::array<unsigned char, 48> b64{};
    // EVP_EncodeBlock writes padded standard base64: 32 bytes give 44 characters and a zero byte,
    // which fit the 48-byte buffer. Only the first 20 characters are kept.
    LibCrypto::get().EVP_EncodeBlock(b64.data(), d.data(), static_cast<int>(d.size()));
    explicit_bzero(d.data(), d.size());
    std::string out(reinterpret_cast<const char*>(b64.data()), kEncodedSize);
    explicit_bzero(b64.data(), b64.size());
    // Mapping '+' and '/' to '-' and '_' turns the kept prefix into base64url. It never holds '$',
    // so it can never be taken for a marked value.
    for (char& c : out) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return out;
}

std::string Criptografa::Cripto(std::string_view password, int key) const {
    // The numeric key is part of the domain, so keys 1527 and 1528 give unrelated values. 10 of
    // the digest's bytes become 20 upper-case hex digits.
    Digest d = hmac(key_, "Cripto:" + std::to_string(key), password);
    std::string out = toHex(d.data(), kEncodedSize / 2, "0123456789ABCDEF");
    explicit_bzero(d.data(), d.size());
    return out;
}

// The matcher is used once, so its copy of the typed password and its encodings are wiped when
// this returns.
bool Criptografa::SenhaOK(std::string_view typed, std::string_view stored) const {
    return EncodingMatcher(*this, typed).matches(stored);
}

EncodingMatcher::EncodingMatcher(const Criptografa& crypto, std::string_view password)
    : crypto_(crypto), password_(password) {}

// Wipes the copied password and every cached encoding. The Criptografa is only referenced and is
// not owned.
EncodingMatcher::~EncodingMatcher() {
    explicit_bzero(password_.data(), password_.size());
    for (auto& [version, text] : encodings_) explicit_bzero(text.data(), text.size());
}

// Searches the cache linearly, and otherwise computes the encoding once and appends it. The
// returned reference lasts only until the next append, since emplace_back may move the elements,
// so matches uses each reference at once.
const std::string& EncodingMatcher::encoded(int version) {
    for (const auto& [v, text] : encodings_) {
        if (v == version) return text;
    }
    std::string text = version == 0    ? crypto_.hmacEncoding(password_)
                       : version == -1 ? crypto_.Cripto(password_, Criptografa::kLegacyKey)
                                       : crypto_.costedEncoding(password_, version);
    return encodings_.emplace_back(version, std::move(text)).second;
}

bool EncodingMatcher::matches(std::string_view stored) {
    const auto same = [&](const std::string& encoded) {
        return encoded.size() == stored.size() &&
               sameBytes(encoded.data(), stored.data(), stored.size());
    };
    // A malformed marked value matches nothing, and no hashing is done for it.
    const int version = Criptografa::markedVersion(stored);
    if (version < 0) return false;
    // The version is checked against the recorded schemes first, because costedEncoding throws for
    // an unrecorded one.
    if (version > 0) {
        // A version this terminal was not told of matches nothing.
        const std::vector<EncodingScheme>& known = crypto_.schemes();
        const bool recorded = std::any_of(known.begin(), known.end(), [&](const EncodingScheme& e) {
            return e.version == version;
        });
        return recorded && same(encoded(version));
    }
    // Both unmarked encodings are always computed, so the time does not tell which matched.
    const bool plus = same(encoded(0));
    const bool legacy = same(encoded(-1));
    return plus || legacy;
}

// HMAC-SHA-256 (RFC 2104) over the same input as hmac() makes, through Qt's
// own SHA-256: the form checks the fingerprint every time it opens, and
// libcrypto, a megabyte and a millisecond at start, is then loaded only when
// a password is first encoded. Both give the same bytes.
std::string Criptografa::fingerprint() const {
    // Builds HMAC by hand. The 32-byte key is zero-padded to SHA-256's 64-byte block and XORed
    // with 0x36 for the inner pad and 0x5c for the outer pad. The result is SHA-256 of the outer
    // pad followed by SHA-256 of the inner pad and the message.
    constexpr std::size_t kBlock = 64;
    static_assert(SiteKey::kSize <= kBlock);
    std::array<char, kBlock> inner{};
    std::array<char, kBlock> outer{};
    for (std::size_t i = 0; i < kBlock; ++i) {
        const unsigned char k = i < SiteKey::kSize ? key_.bytes()[i] : 0;
        inner[i] = static_cast<char>(k ^ 0x36);
        outer[i] = static_cast<char>(k ^ 0x5c);
    }
    // Subtracting one from sizeof drops only the terminating zero and keeps the inner one. The
    // message is thus the bytes hmac() builds for domain "fingerprint" and message "controlesenha
    // site key".
    static constexpr char kMessage[] = "fingerprint\0controlesenha site key";
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView(inner.data(), kBlock));
    h.addData(QByteArrayView(kMessage, sizeof kMessage - 1));
    const QByteArray first = h.result();
    h.reset();
    h.addData(QByteArrayView(outer.data(), kBlock));
    h.addData(first);
    const QByteArray digest = h.result();
    explicit_bzero(inner.data(), kBlock);
    explicit_bzero(outer.data(), kBlock);
    // The 32 digest bytes give 64 lower-case hex digits.
    return toHex(reinterpret_cast<const unsigned char*>(digest.constData()),
                 static_cast<std::size_t>(digest.size()), "0123456789abcdef");
}

std::string md5Hex(std::string_view bytes) noexcept {
    // Any failure, including libcrypto not loading, gives an empty string instead of an exception,
    // as noexcept requires. The unique_ptr frees the context on every path.
    try {
        const LibCrypto& c = LibCrypto::get();
        std::unique_ptr<EVP_MD_CTX, decltype(c.EVP_MD_CTX_free)> ctx(c.EVP_MD_CTX_new(),
                                                                     c.EVP_MD_CTX_free);
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        // Only a 16-byte digest is accepted, and it becomes 32 lower-case hex digits.
        if (!ctx || c.EVP_DigestInit_ex(ctx.get(), c.EVP_md5(), nullptr) != 1 ||
            c.EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
            c.EVP_DigestFinal_ex(ctx.get(), md, &len) != 1 || len != 16) {
            return {};
        }
        return toHex(md, len, "0123456789abcdef");
    } catch (...) {
        return {};
    }
}

}  // namespace cs::host
