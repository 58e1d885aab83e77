// The stored password encodings, the site key and the web digest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTemporaryDir>
#include <set>
#include <stdexcept>
#include <string>

#include "host/Criptografa.h"
#include "host/HostError.h"
#include "tests/support/Md5Cases.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using host::Criptografa;
using host::SiteKey;

// A second key with every one of its kSize bytes the same. testSiteKey's bytes are the varying hex
// read back in LoadAcceptsHexOfThirtyTwoBytesOnly, so the two keys differ, and tests use this one
// to show that each encoding and the fingerprint depend on the key.
SiteKey otherKey() {
    std::array<std::uint8_t, SiteKey::kSize> bytes{};
    bytes.fill(0x5A);
    return SiteKey::fromBytes(bytes);
}

// Edge cases: empty, one letter, case and length neighbours of "Senha123", blanks around it, an
// 8-bit letter, and an embedded NUL. The NUL string is built with an explicit length of 6 so it
// does not stop at the NUL. The last entry has 300 bytes, far longer than any 20-character
// encoding.
const std::string kPasswords[] = {
    "",
    "a",
    "Senha123",
    "senha123",
    "Senha1234",
    "  Senha123  ",
    "Senha\xE7"
    "a",                        // 8-bit letters
    std::string("Se\0nha", 6),  // a NUL byte is just a byte
    std::string(300, 'x'),
};

// For every password, the current and legacy encodings must each fit in 20 characters and use only
// letters, digits, '-' and '_'.
TEST(Criptografa, EncodingsAreShortAsciiAndDistinct) {
    const Criptografa crypto = testCrypto();
    std::set<std::string> seen;
    for (const std::string& p : kPasswords) {
        SCOPED_TRACE(p.size());
        const std::string plus = crypto.CriptoPlus(p);
        const std::string legacy = crypto.Cripto(p, Criptografa::kLegacyKey);
        for (const std::string& e : {plus, legacy}) {
            EXPECT_LE(e.size(), 20u);
            for (const char c : e) {
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                            (c >= 'a' && c <= 'z') || c == '-' || c == '_')
                    << e;
            }
            // One set collects both kinds for every password, so a clash between one password's
            // current encoding and another's legacy encoding also fails.
            EXPECT_TRUE(seen.insert(e).second) << "two inputs share " << e;
        }
        EXPECT_NE(plus, legacy);
        // The legacy number takes part in the result: moving it by one must change the value.
        EXPECT_NE(legacy, crypto.Cripto(p, Criptografa::kLegacyKey + 1));
    }
}

// Stored passwords must stay readable: the encodings never change. The
// expected values come from an independent HMAC-SHA-256 computation.
TEST(Criptografa, EncodingsAreDeterministicAndKeyed) {
    // The fixed strings pin both encodings. A change to either algorithm, to the test key or to
    // the output alphabet fails here before any stored password stops matching.
    const struct {
        std::string password;
        const char* plus;
        const char* legacy;
    } cases[] = {
        {"Senha123", "cMlIbDjf2aGdRZ2FvjN8", "0C006DB69961A6437E5B"},
        {"Senha\xE7"
         "a",
         "ahLvfS4tTBAnxRdz8WOp", "CB99EAA00762316830F6"},
        {"", "3DEiNSVFcLxNX99jIYzY", "D034F9B40C631430D47F"},
    };
    // The same passwords under otherKey must give other values, showing the site key enters both
    // the current and the legacy encoding.
    const Criptografa other(otherKey());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plus);
        EXPECT_EQ(testCrypto().CriptoPlus(c.password), c.plus);
        EXPECT_EQ(testCrypto().Cripto(c.password, Criptografa::kLegacyKey), c.legacy);
        EXPECT_NE(other.CriptoPlus(c.password), c.plus);
        EXPECT_NE(other.Cripto(c.password, Criptografa::kLegacyKey), c.legacy);
    }
}

TEST(Criptografa, SenhaOKAcceptsBothEncodingsOfTheSamePasswordOnly) {
    const Criptografa crypto = testCrypto();
    const std::string p = "Senha123";
    const std::string plus = crypto.CriptoPlus(p);
    const std::string legacy = crypto.Cripto(p, Criptografa::kLegacyKey);
    // The legacy value for "Senha123" holds upper-case hex letters, so this lowered copy really
    // differs, and its row shows the comparison does not fold case.
    std::string lower = legacy;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* what;
        std::string typed;
        std::string stored;
        bool ok;
    } cases[] = {
        {"current encoding", p, plus, true},
        {"legacy encoding", p, legacy, true},
        {"empty password", "", crypto.CriptoPlus(""), true},
        {"other password", "Senha124", plus, false},
        {"other case", "senha123", plus, false},
        {"trailing blank", p + " ", plus, false},
        {"legacy under another number", p, crypto.Cripto(p, 1), false},
        {"other site key", p, Criptografa(otherKey()).CriptoPlus(p), false},
        {"the plain password stored", p, p, false},
        {"nothing stored", p, "", false},
        {"a prefix", p, plus.substr(0, 19), false},
        {"a longer text", p, plus + "x", false},
        {"lower-case legacy", p, lower, false},
    };
    // The false rows show matching is exact. Typed text is not trimmed, and stored text matches
    // neither as a prefix nor with extra characters. A plain password stored as-is does not match,
    // and neither does an empty stored value.
    for (const auto& c : cases) {
        EXPECT_EQ(crypto.SenhaOK(c.typed, c.stored), c.ok) << c.what;
    }
}

// Beyond the reference suite, md5Hex hashes bytes as given. The UTF-8 spelling (C3 A7) and the
// single-byte spelling (E7) of the same letter give different digests.
TEST(Criptografa, Md5HexMatchesTheReferenceSuite) {
    for (const Md5Case& c : md5Cases()) {
        EXPECT_EQ(host::md5Hex(c.input), c.digest) << c.input;
    }
    EXPECT_NE(host::md5Hex("Senha\xC3\xA7"
                           "a"),
              host::md5Hex("Senha\xE7"
                           "a"));
}

// ---- the site key ----

QByteArray contentOf(const QString& path) {
    // An unopenable file reads as an empty array, so a missing file and an empty one compare
    // alike.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates, writes, then narrows the file to owner read and write, so load's permission check
// does not refuse content that a test means to be judged on its text.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Cheap costs: these tests are about the marked values, not about time.
constexpr host::Argon2Cost kCheap{1024, 1, 1};
// The first field is the memory cost: argon2idPhc with kCheap yields "m=1024,t=1,p=1". Doubling it
// must change the marked value.
constexpr host::Argon2Cost kCheapTwice{2048, 1, 1};

Criptografa costed(int current) {
    Criptografa c = testCrypto();
    c.setSchemes({{1, kCheap}, {2, kCheapTwice}}, current);
    return c;
}

// A marked value is "$A", the version's character and 17 characters of
// base64url; the store's default leaves CriptoPlus as it always was.
TEST(CostedEncoding, MarkedValuesFitTheColumnAndTheDefaultIsUnchanged) {
    const Criptografa plain = testCrypto();
    const Criptografa one = costed(1);
    const Criptografa two = costed(2);
    EXPECT_EQ(costed(0).CriptoPlus("Senha123"), plain.CriptoPlus("Senha123"));
    EXPECT_EQ(plain.CriptoPlus("Senha123"), plain.hmacEncoding("Senha123"));
    for (const std::string& p : kPasswords) {
        SCOPED_TRACE(p.size());
        const std::string a = one.CriptoPlus(p);
        const std::string b = two.CriptoPlus(p);
        // kEncodedSize counts "$A", one version character and 17 base64url characters: 20, the
        // same bound as the unmarked encodings.
        EXPECT_EQ(a.size(), Criptografa::kEncodedSize);
        EXPECT_EQ(a.substr(0, 3), "$A1");
        EXPECT_EQ(b.substr(0, 3), "$A2");
        EXPECT_EQ(a.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 3),
                  std::string::npos);
        EXPECT_EQ(a, one.CriptoPlus(p)) << "deterministic";
        // Comparing past the three-character prefix shows the cost changes the hash itself, not
        // only the mark.
        EXPECT_NE(a.substr(3), b.substr(3)) << "the cost is part of the value";
        // With no '$' in any HMAC encoding, markedVersion can never read one as a marked value.
        EXPECT_EQ(plain.hmacEncoding(p).find('$'), std::string::npos) << "never looks marked";
    }
    Criptografa other(otherKey());
    other.setSchemes({{1, kCheap}}, 1);
    EXPECT_NE(other.CriptoPlus("Senha123"), one.CriptoPlus("Senha123")) << "keyed";
    // Naming version 3 as current when only version 1 is recorded is refused.
    EXPECT_THROW(Criptografa(testSiteKey()).setSchemes({{1, kCheap}}, 3), std::invalid_argument);
}

// Unmarked values read as 0, and unreadable marks read as -1. Version characters run 1 to 9, then
// capitals, so 'Z' is 35 and versionMark(10) gives 'A'. '0', a lower-case letter, or a marked
// value cut short of 20 characters all give -1.
TEST(CostedEncoding, MarkedVersionIsReadFromTheValue) {
    const struct {
        const char* stored;
        int version;
    } cases[] = {
        {"AbCdEfGhIjKlMnOpQrSt", 0},  // HMAC
        {"0123456789ABCDEF0123", 0},  // legacy
        {"", 0},
        {"$A1AAAAAAAAAAAAAAAAA", 1},
        {"$A9AAAAAAAAAAAAAAAAA", 9},
        {"$AZAAAAAAAAAAAAAAAAA", 35},
        {"$A0AAAAAAAAAAAAAAAAA", -1},  // no such version
        {"$A1AAAA", -1},               // cut
        {"$AzAAAAAAAAAAAAAAAAA", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Criptografa::markedVersion(c.stored), c.version) << c.stored;
    }
    EXPECT_EQ(Criptografa::versionMark(10), 'A');
}

// SenhaOK opens a value under any scheme the store has recorded, and only
// with its own password; a version it was not told of opens nothing.
TEST(CostedEncoding, SenhaOKKnowsEveryRecordedScheme) {
    // now writes the HMAC encoding (version 0) yet has versions 1 and 2 recorded, so it must open
    // values made under either.
    const Criptografa one = costed(1);
    const Criptografa now = costed(0);
    // One value of each kind: HMAC, legacy, and marked under versions 1 and 2.
    const std::string stored[] = {
        now.hmacEncoding("Senha123"),
        now.Cripto("Senha123", Criptografa::kLegacyKey),
        one.costedEncoding("Senha123", 1),
        one.costedEncoding("Senha123", 2),
    };
    for (const std::string& s : stored) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(now.SenhaOK("Senha123", s));
        EXPECT_FALSE(now.SenhaOK("Senha124", s));
        EXPECT_FALSE(now.SenhaOK("", s));
    }
    // onlyOne knows version 1 alone, so stored[3], marked 2, opens nothing for it. A plain
    // testCrypto, with no versions recorded, cannot open stored[2] either.
    Criptografa onlyOne = testCrypto();
    onlyOne.setSchemes({{1, kCheap}}, 1);
    EXPECT_FALSE(onlyOne.SenhaOK("Senha123", stored[3]));
    EXPECT_FALSE(testCrypto().SenhaOK("Senha123", stored[2])) << "a terminal told of none";

    // EncodingMatcher is built once from a Criptografa and the typed password, and must accept
    // every form SenhaOK accepts.
    host::EncodingMatcher matcher(now, "Senha123");
    for (const std::string& s : stored) EXPECT_TRUE(matcher.matches(s)) << s;
}

// The marked value is Argon2id (RFC 9106) as another implementation makes
// it: Debian's argon2-cffi, with the salt HMAC-SHA-256(site key,
// "controlesenha-argon2id" and a zero byte), 13 bytes, base64url cut to 17.
TEST(CostedEncoding, ValueIsArgon2idAsAnotherImplementationComputesIt) {
    const SiteKey key = testSiteKey();
    const QByteArray keyHex =
        QByteArray(reinterpret_cast<const char*>(key.bytes().data()), SiteKey::kSize).toHex();
    // The key goes to the script as hex on the command line, and the password through stdin, so
    // its 8-bit byte and its blank reach the hash unchanged. -I keeps the user's Python
    // environment out.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-I"), QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, hmac, hashlib, base64\n"
                 "from argon2.low_level import hash_secret_raw, Type\n"
                 "salt = hmac.new(bytes.fromhex(sys.argv[1]), b'controlesenha-argon2id\\0',\n"
                 "                hashlib.sha256).digest()\n"
                 "raw = hash_secret_raw(sys.stdin.buffer.read(), salt, time_cost=1,\n"
                 "                      memory_cost=1024, parallelism=1, hash_len=13,\n"
                 "                      type=Type.ID)\n"
                 "print(base64.urlsafe_b64encode(raw).decode()[:17])\n"),
             QString::fromLatin1(keyHex)});
    p.write("Senha\xE7\x61 1");
    p.closeWriteChannel();
    // A non-zero exit prints the script's stderr, for instance when the argon2 module is not
    // installed.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string theirs = p.readAllStandardOutput().trimmed().toStdString();
    // 13 raw bytes are 18 base64url characters before padding. The script keeps 17, so "$A1" plus
    // its output is the full 20-character value CriptoPlus must produce.
    EXPECT_EQ(costed(1).CriptoPlus("Senha\xE7\x61 1"), "$A1" + theirs);
}

// The web digest is a PHC string with a fresh salt each time.
TEST(CostedEncoding, PhcStringIsSaltedAndNamesItsCost) {
    const std::string a = host::argon2idPhc("Senha123", kCheap);
    const std::string b = host::argon2idPhc("Senha123", kCheap);
    EXPECT_TRUE(a.starts_with("$argon2id$v=19$m=1024,t=1,p=1$")) << a;
    // The same password and cost twice must give different strings, because each call draws its
    // own salt.
    EXPECT_NE(a, b);
    // Memory 1 is below 8 times parallelism 1, that is below 8, so it raises HostError.
    EXPECT_THROW((void)host::argon2idPhc("x", {1, 1, 1}), host::HostError) << "m below 8p";
}

TEST(SiteKey, CreatedOnceWithOwnerOnlyAccess) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/controlesenha/site.key"));
    // The path's config/controlesenha folders do not exist yet; createIfMissing makes them and
    // reports true.
    ASSERT_TRUE(SiteKey::createIfMissing(path)) << "the folder is made too";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 07777 drops the file-type bits, so the mode must be exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const QByteArray first = contentOf(path);
    // 32 key bytes are stored as 64 hex characters, possibly followed by a line end.
    EXPECT_EQ(first.trimmed().size(), 64);

    // A second call reports false and leaves the content byte for byte.
    EXPECT_FALSE(SiteKey::createIfMissing(path));
    EXPECT_EQ(contentOf(path), first) << "never overwritten";
    const SiteKey loaded = SiteKey::load(path);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(loaded.bytes().data()), 32).toHex(),
              first.trimmed());

    // Another site draws another key.
    const QString other = dir.filePath(QStringLiteral("other/site.key"));
    ASSERT_TRUE(SiteKey::createIfMissing(other));
    EXPECT_NE(contentOf(other), first);
}

TEST(SiteKey, ExistingFileIsNeverReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.key"));
    // Any existing file blocks creation, even one that is not a key or is empty.
    for (const QByteArray& content : {QByteArray("not a key"), QByteArray()}) {
        writeFile(path, content);
        EXPECT_FALSE(SiteKey::createIfMissing(path));
        EXPECT_EQ(contentOf(path), content);
    }
}

TEST(SiteKey, LoadAcceptsHexOfThirtyTwoBytesOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.key"));
    // This hex is testSiteKey's bytes, so each accepted layout (with a trailing newline, or upper
    // case with blanks and CRLF around it) must load as testSiteKey.
    const QByteArray hex = QByteArray(
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0"
        "0112233445566778899aabbccddeeff1");
    for (const QByteArray& good :
         {hex, QByteArray(hex + "\n"), QByteArray("  " + hex.toUpper() + "\r\n")}) {
        writeFile(path, good);
        EXPECT_EQ(SiteKey::load(path).bytes(), testSiteKey().bytes()) << good.constData();
    }
    // Rejected: 62 or 63 digits, 66 digits, a non-hex character, a blank inside, and 32 raw bytes.
    // Each must mention "malformed".
    const struct {
        const char* what;
        QByteArray content;
    } bad[] = {
        {"empty", ""},
        {"short", hex.left(62)},
        {"odd", hex.left(63)},
        {"long", hex + "00"},
        {"not hex", hex.left(63) + "g"},
        {"inner blank", hex.left(32) + " " + hex.mid(32)},
        {"raw bytes", QByteArray(32, '\x7f')},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        writeFile(path, b.content);
        try {
            (void)SiteKey::load(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("malformed"), std::string::npos) << what;
            // The message names the file, never what is in it.
            EXPECT_EQ(what.find(hex.left(8).constData()), std::string::npos) << what;
            // Two separate 8-character pieces of the key are searched for, so a message quoting
            // the content from either place fails.
            EXPECT_EQ(what.find(hex.mid(40, 8).constData()), std::string::npos) << what;
        }
    }
    try {
        (void)SiteKey::load(dir.filePath(QStringLiteral("none.key")));
        ADD_FAILURE() << "a missing key loaded";
    } catch (const std::runtime_error& e) {
        // A missing key points the user to "controlesenha init".
        EXPECT_NE(std::string(e.what()).find("controlesenha init"), std::string::npos) << e.what();
    }
}

// A key others may read, or anyone but its owner may write, is refused with
// the command that fixes it; its group may read it, to share it with the
// terminal's user.
TEST(SiteKey, KeyOpenToOtherUsersIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.key"));
    writeFile(path,
              QByteArray(reinterpret_cast<const char*>(testSiteKey().bytes().data()), 32).toHex());
    // Accepted: owner read-write or owner read-only, optionally with group read. Refused: any
    // group write (0660, 0620) or any bit for others (0604, 0644, 0602).
    const struct {
        mode_t mode;
        bool accepted;
    } cases[] = {{0600, true},  {0640, true},  {0400, true},  {0660, false},
                 {0620, false}, {0604, false}, {0644, false}, {0602, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The same file is re-moded each round; only its mode varies, never its content.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        try {
            EXPECT_EQ(SiteKey::load(path).bytes(), testSiteKey().bytes());
            EXPECT_TRUE(c.accepted);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.accepted);
            // The refusal carries the exact command "chmod 600 " followed by the file's path.
            EXPECT_NE(std::string(e.what()).find("chmod 600 " + path.toStdString()),
                      std::string::npos)
                << e.what();
        }
    }
}

// The fingerprint is the key's, and tells nothing of it.
TEST(SiteKey, FingerprintTellsKeysApart) {
    // The fingerprint is 64 lower-case hex characters, the same on every call and different for
    // another key.
    const std::string mine = testCrypto().fingerprint();
    EXPECT_EQ(mine.size(), 64u);
    EXPECT_EQ(mine.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(testCrypto().fingerprint(), mine);
    EXPECT_NE(Criptografa(otherKey()).fingerprint(), mine);
    const QByteArray keyHex =
        QByteArray(reinterpret_cast<const char*>(testSiteKey().bytes().data()), 32).toHex();
    // No 16-hex-character prefix of the key appears in the fingerprint.
    EXPECT_EQ(QByteArray::fromStdString(mine).indexOf(keyHex.left(16)), -1);
    // HMAC-SHA-256 of the fixed text, as an independent implementation makes it.
    const QByteArray reference = QMessageAuthenticationCode::hash(
        QByteArray("fingerprint\0controlesenha site key", 34),
        QByteArray(reinterpret_cast<const char*>(testSiteKey().bytes().data()), 32),
        QCryptographicHash::Sha256);
    EXPECT_EQ(mine, reference.toHex().toStdString());
}

}  // namespace
}  // namespace cs::test
