// The stored password encodings, the site key and the web digest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <set>
#include <stdexcept>
#include <string>

#include "host/Criptografa.h"
#include "tests/support/Md5Cases.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using host::Criptografa;
using host::SiteKey;

SiteKey otherKey() {
    std::array<std::uint8_t, SiteKey::kSize> bytes{};
    bytes.fill(0x5A);
    return SiteKey::fromBytes(bytes);
}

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
            EXPECT_TRUE(seen.insert(e).second) << "two inputs share " << e;
        }
        EXPECT_NE(plus, legacy);
        EXPECT_NE(legacy, crypto.Cripto(p, Criptografa::kLegacyKey + 1));
    }
}

// Stored passwords must stay readable: the encodings never change. The
// expected values come from an independent HMAC-SHA-256 computation.
TEST(Criptografa, EncodingsAreDeterministicAndKeyed) {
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
    for (const auto& c : cases) {
        EXPECT_EQ(crypto.SenhaOK(c.typed, c.stored), c.ok) << c.what;
    }
}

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
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(SiteKey, CreatedOnceWithOwnerOnlyAccess) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/controlesenha/site.key"));
    ASSERT_TRUE(SiteKey::createIfMissing(path)) << "the folder is made too";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const QByteArray first = contentOf(path);
    EXPECT_EQ(first.trimmed().size(), 64);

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
    for (const QByteArray& content : {QByteArray("not a key"), QByteArray()}) {
        writeFile(path, content);
        EXPECT_FALSE(SiteKey::createIfMissing(path));
        EXPECT_EQ(contentOf(path), content);
    }
}

TEST(SiteKey, LoadAcceptsHexOfThirtyTwoBytesOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.key"));
    const QByteArray hex = QByteArray(
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0"
        "0112233445566778899aabbccddeeff1");
    for (const QByteArray& good :
         {hex, QByteArray(hex + "\n"), QByteArray("  " + hex.toUpper() + "\r\n")}) {
        writeFile(path, good);
        EXPECT_EQ(SiteKey::load(path).bytes(), testSiteKey().bytes()) << good.constData();
    }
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
            EXPECT_EQ(what.find(hex.mid(40, 8).constData()), std::string::npos) << what;
        }
    }
    try {
        (void)SiteKey::load(dir.filePath(QStringLiteral("none.key")));
        ADD_FAILURE() << "a missing key loaded";
    } catch (const std::runtime_error& e) {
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
    const struct {
        mode_t mode;
        bool accepted;
    } cases[] = {{0600, true},  {0640, true},  {0400, true},  {0660, false},
                 {0620, false}, {0604, false}, {0644, false}, {0602, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        try {
            EXPECT_EQ(SiteKey::load(path).bytes(), testSiteKey().bytes());
            EXPECT_TRUE(c.accepted);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.accepted);
            EXPECT_NE(std::string(e.what()).find("chmod 600 " + path.toStdString()),
                      std::string::npos)
                << e.what();
        }
    }
}

// The fingerprint is the key's, and tells nothing of it.
TEST(SiteKey, FingerprintTellsKeysApart) {
    const std::string mine = testCrypto().fingerprint();
    EXPECT_EQ(mine.size(), 64u);
    EXPECT_EQ(mine.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(testCrypto().fingerprint(), mine);
    EXPECT_NE(Criptografa(otherKey()).fingerprint(), mine);
    const QByteArray keyHex =
        QByteArray(reinterpret_cast<const char*>(testSiteKey().bytes().data()), 32).toHex();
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
