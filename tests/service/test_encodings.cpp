// The store's choice of password encoding and web digest, on every way of
// reaching a store: switching schemes loses no password and lets no old one
// be reused, the web digest is what the store asks for, a terminal that
// cannot compute the store's encoding refuses it, and the report counts
// what the store holds.
#include <gtest/gtest.h>

#include <QProcess>

#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "service/Srv_rev00015.h"
#include "store/DateTime.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::ChangeResult;
using CheckResult = service::CurrentPasswordCheck::Result;

// Cheap costs: the tests are about schemes, not about time.
constexpr host::Argon2Cost kCheap{1024, 1, 1};
constexpr host::Argon2Cost kCheapTwice{2048, 1, 1};

QString latin(const std::string& s) {
    return QString::fromLatin1(s);
}

// Verifies a PHC string with Debian's argon2-cffi (python3-argon2, hence the
// system's interpreter), an implementation of its own; the password goes
// through standard input.
bool pythonVerifies(const QString& phc, const std::string& password) {
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-I"), QStringLiteral("-c"),
         QStringLiteral("import sys, argon2\n"
                        "try:\n"
                        "    argon2.PasswordHasher().verify(sys.argv[1], sys.stdin.buffer.read())\n"
                        "except argon2.exceptions.VerificationError:\n"
                        "    sys.exit(1)\n"),
         phc});
    p.write(password.data(), static_cast<qint64>(password.size()));
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ANA and BIA in a group with control on; depth 10, so every earlier
// password is one the history rule keeps.
class EncodingTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 10, 5);
        actor.terminal = "caixa-01";
    }

    int setEncoding(const std::optional<host::Argon2Cost>& cost) {
        return service::setEncoding(*rdm, cost, actor).version;
    }
    void setWebDigest(service::WebDigest kind) {
        service::PolicyChange change;
        change.webDigest = kind;
        service::changePolicy(*rdm, change, actor);
    }
    ChangeResult change(const std::string& code, const std::string& current,
                        const std::string& fresh) {
        return service::changePassword(*rdm, code, current, fresh, actor);
    }
    QVariant column(const char* name, const QString& code = QStringLiteral("ANA")) {
        return store->scalar(QStringLiteral("SELECT ") + QLatin1String(name) +
                                 QStringLiteral(" FROM OPERADOR WHERE CDOPERADOR = ?"),
                             {code});
    }
    QVariant saltedDigest(const QString& code = QStringLiteral("ANA")) {
        return store->scalar(u"SELECT DSSENHAWEB FROM SENHAWEB WHERE CDOPERADOR = ?"_qs, {code});
    }

    service::Actor actor;
};

// hmac -> argon2id -> argon2id at another cost -> hmac, with passwords
// written under each: a terminal that connects afterwards opens every one,
// and the history rule knows every earlier password, whatever its scheme.
TEST_P(EncodingTest, SwitchingSchemesLosesNoPasswordAndReusesNone) {
    ASSERT_EQ(change("ANA", "Senha123", "Hmac1111"), ChangeResult::Changed);
    EXPECT_EQ(column("CDSENHOPER").toString(), latin(testCrypto().CriptoPlus("Hmac1111")));

    EXPECT_EQ(setEncoding(kCheap), 1);
    ASSERT_EQ(change("ANA", "Hmac1111", "Argo2222"), ChangeResult::Changed);
    EXPECT_TRUE(column("CDSENHOPER").toString().startsWith(u"$A1"));
    EXPECT_EQ(column("CDSENHOPER").toString().size(), 20);
    ASSERT_TRUE(service::resetPassword(*rdm, "BIA", "Bia22222", actor));
    EXPECT_TRUE(column("CDSENHOPER", QStringLiteral("BIA")).toString().startsWith(u"$A1"));

    EXPECT_EQ(setEncoding(kCheapTwice), 2);
    ASSERT_EQ(change("ANA", "Argo2222", "Argo3333"), ChangeResult::Changed);
    EXPECT_TRUE(column("CDSENHOPER").toString().startsWith(u"$A2"));

    EXPECT_EQ(setEncoding(std::nullopt), 0);
    EXPECT_EQ(setEncoding(kCheap), 1) << "a cost used before keeps its version";
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM ESQUEMASENHA"_qs).toInt(), 2);
    EXPECT_EQ(setEncoding(std::nullopt), 0);

    // Another terminal, connecting now.
    const auto other = store->dataModule();
    ASSERT_NO_THROW(service::verifySiteKey(*other));
    EXPECT_EQ(service::checkCurrentPassword(*other, "ANA", "Argo3333", actor).result,
              CheckResult::Right);
    EXPECT_EQ(service::checkCurrentPassword(*other, "BIA", "Bia22222", actor).result,
              CheckResult::Right);
    EXPECT_EQ(service::checkCurrentPassword(*other, "ANA", "Argo2222", actor).result,
              CheckResult::Wrong);
    for (const char* earlier : {"Senha123", "Hmac1111", "Argo2222", "Argo3333"}) {
        SCOPED_TRACE(earlier);
        EXPECT_EQ(service::judgePassword(*other, "ANA", earlier).status,
                  service::VerdictStatus::Repeated);
    }
    EXPECT_EQ(service::judgePassword(*other, "ANA", "Nova5555").status,
              service::VerdictStatus::Accepted);

    // The next change moves the operator to the store's current scheme.
    ASSERT_EQ(service::changePassword(*other, "ANA", "Argo3333", "Hmac4444", actor),
              ChangeResult::Changed);
    EXPECT_EQ(column("CDSENHOPER").toString(), latin(testCrypto().CriptoPlus("Hmac4444")));
    EXPECT_EQ(service::judgePassword(*other, "ANA", "Argo3333").status,
              service::VerdictStatus::Repeated);
}

// A terminal keeps the choice it read until it checks the site key again,
// as the form does every time it opens.
TEST_P(EncodingTest, AnotherTerminalsChoiceIsTakenAtTheNextSiteKeyCheck) {
    const auto other = store->dataModule();
    EXPECT_EQ(setEncoding(kCheap), 1);
    EXPECT_EQ(other->criptografa().currentVersion(), 0);
    service::verifySiteKey(*other);
    EXPECT_EQ(other->criptografa().currentVersion(), 1);
    ASSERT_EQ(service::changePassword(*other, "ANA", "Senha123", "Argo2222", actor),
              ChangeResult::Changed);
    EXPECT_TRUE(column("CDSENHOPER").toString().startsWith(u"$A1"));

    // A value under a cost set since is no wrong password: the terminal
    // reads the store's encodings again when it meets one.
    EXPECT_EQ(setEncoding(kCheapTwice), 2);
    ASSERT_EQ(change("ANA", "Argo2222", "Argo3333"), ChangeResult::Changed);
    EXPECT_EQ(service::checkCurrentPassword(*other, "ANA", "Argo3333", actor).result,
              CheckResult::Right);
    EXPECT_EQ(service::wrongAttemptTally(*other, "ANA"), 0);
    EXPECT_EQ(service::judgePassword(*other, "ANA", "Argo3333").status,
              service::VerdictStatus::Repeated);
}

// Each web digest, written by a change: MD5 in the operator's row; a PHC
// string only in SENHAWEB, verified by another implementation, with the MD5
// column cleared; nothing at all. The next change under another digest
// leaves no stale one behind.
TEST_P(EncodingTest, WebDigestIsTheStoresChoice) {
    setWebDigest(service::WebDigest::Argon2id);
    ASSERT_EQ(change("ANA", "Senha123", "Web11111"), ChangeResult::Changed);
    EXPECT_TRUE(column("CDSENHAOPERWEB").isNull());
    const QString phc = saltedDigest().toString();
    EXPECT_TRUE(phc.startsWith(u"$argon2id$v=19$m=32768,t=2,p=1$")) << phc.toStdString();
    EXPECT_TRUE(pythonVerifies(phc, "Web11111"));
    EXPECT_FALSE(pythonVerifies(phc, "Senha123"));
    // Salted: the same password gives another string.
    ASSERT_TRUE(service::resetPassword(*rdm, "BIA", "Web11111", actor));
    EXPECT_NE(saltedDigest(QStringLiteral("BIA")).toString(), phc);

    setWebDigest(service::WebDigest::None);
    ASSERT_EQ(change("ANA", "Web11111", "Web22222"), ChangeResult::Changed);
    EXPECT_TRUE(column("CDSENHAOPERWEB").isNull());
    EXPECT_TRUE(saltedDigest().isNull()) << "the old password's digest is gone";

    setWebDigest(service::WebDigest::Md5);
    ASSERT_EQ(change("ANA", "Web22222", "Web33333"), ChangeResult::Changed);
    EXPECT_EQ(column("CDSENHAOPERWEB").toString(), latin(host::md5Hex("Web33333")));
    EXPECT_TRUE(saltedDigest().isNull());
}

// The exported update stores the digest its caller passes, as MD5, and the
// salted digest of the password it replaces goes.
TEST_P(EncodingTest, ExportedUpdateKeepsItsBehaviour) {
    setWebDigest(service::WebDigest::Argon2id);
    ASSERT_EQ(change("ANA", "Senha123", "Web11111"), ChangeResult::Changed);
    ASSERT_FALSE(saltedDigest().isNull());
    const double at = datetime::now();
    const Variant r = service::setSenhaOperador(
        *rdm, QStringLiteral("ANA"), latin(testCrypto().CriptoPlus("Host1234")),
        latin(host::md5Hex("Host1234")), column("CDSENHOPER").toString(), at, at);
    ASSERT_EQ(r.asString(), "");
    EXPECT_EQ(column("CDSENHAOPERWEB").toString(), latin(host::md5Hex("Host1234")));
    EXPECT_TRUE(saltedDigest().isNull());
    const service::DigestReport report = service::digestReport(*rdm);
    EXPECT_EQ(report.md5, 2);
    EXPECT_EQ(report.argon2id, 0);
}

// Under web digest none, no statement the store runs carries a digest:
// the server's own log of every statement holds neither the MD5 nor the
// PHC string's prefix (PostgreSQL only: SQLite keeps no log).
TEST_P(EncodingTest, WebDigestNoneWritesNoDigestAnywhere) {
    setWebDigest(service::WebDigest::None);
    if (!onSqlite(GetParam())) {
        store->exec(QStringLiteral("ALTER DATABASE ") + store->databaseName() +
                    QStringLiteral(" SET log_statement = 'all'"));
    }
    const auto terminal = store->dataModule();  // a session that logs everything
    ASSERT_EQ(service::changePassword(*terminal, "ANA", "Senha123", "Nada1234", actor),
              ChangeResult::Changed);
    ASSERT_TRUE(service::resetPassword(*terminal, "BIA", "Nada5678", actor));
    for (const char* code : {"ANA", "BIA"}) {
        EXPECT_TRUE(column("CDSENHAOPERWEB", QString::fromLatin1(code)).isNull()) << code;
        EXPECT_TRUE(saltedDigest(QString::fromLatin1(code)).isNull()) << code;
    }
    const QString log = qEnvironmentVariable("CONTROLESENHA_TEST_PG_LOG");
    if (onSqlite(GetParam()) || log.isEmpty()) return;
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
    const QByteArray text = f.readAll();
    ASSERT_TRUE(text.contains("CDSENHAOPERWEB")) << "the statements are logged";
    for (const char* password : {"Nada1234", "Nada5678"}) {
        EXPECT_FALSE(text.contains(QByteArray::fromStdString(host::md5Hex(password))));
        EXPECT_FALSE(text.contains(password));
    }
    EXPECT_FALSE(text.contains("$argon2id$"));
}

// A terminal that cannot compute Argon2id refuses a store that has ever
// used it, in one line, before it judges or writes anything; on a store
// that never did it serves as before.
TEST_P(EncodingTest, TerminalWithoutArgon2RefusesAStoreThatAsksForIt) {
    const auto without = store->dataModule();
    without->setArgon2Available(false);
    EXPECT_NO_THROW(service::verifySiteKey(*without));
    EXPECT_EQ(service::checkCurrentPassword(*without, "ANA", "Senha123", actor).result,
              CheckResult::Right);

    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"current argon2id", [&] { setEncoding(kCheap); }},
        {"argon2id once, hmac now", [&] { setEncoding(std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        try {
            service::verifySiteKey(*without);
            ADD_FAILURE() << "served";
        } catch (const service::Failure& f) {
            EXPECT_NE(f.text().find("lacks"), std::string::npos) << f.text();
            EXPECT_EQ(f.reason(), service::FailureReason::EncodingUnavailable);
            EXPECT_EQ(f.text().find('\n'), std::string::npos);
        }
        EXPECT_THROW((void)without->criptografa(), service::Failure);
        EXPECT_THROW((void)service::changePassword(*without, "ANA", "Senha123", "Outra123", actor),
                     service::Failure);
    }
    EXPECT_EQ(column("CDSENHOPER").toString(), latin(testCrypto().CriptoPlus("Senha123")));

    // A web digest under Argon2id alone asks for it as well.
    const auto fresh = std::make_unique<TestStore>(GetParam());
    const auto rdmFresh = fresh->dataModule();
    service::PolicyChange web;
    web.webDigest = service::WebDigest::Argon2id;
    service::changePolicy(*rdmFresh, web, actor);
    const auto lacking = fresh->dataModule();
    lacking->setArgon2Available(false);
    EXPECT_THROW(service::verifySiteKey(*lacking), service::Failure);
}

// The report counts every value under its scheme and cost, and the web
// digests by kind.
TEST_P(EncodingTest, DigestReportCountsEachScheme) {
    ASSERT_EQ(change("ANA", "Senha123", "Hmac1111"), ChangeResult::Changed);
    setEncoding(kCheap);
    setWebDigest(service::WebDigest::Argon2id);
    ASSERT_EQ(change("ANA", "Hmac1111", "Argo2222"), ChangeResult::Changed);
    store->addOperator(QStringLiteral("CAU"), QStringLiteral("Cau"), "Cau12345", 1);
    store->exec(
        u"UPDATE OPERADOR SET CDSENHOPER = NULL, CDSENHAOPERWEB = NULL WHERE CDOPERADOR = 'CAU'"_qs);

    const service::DigestReport r = service::digestReport(*rdm);
    const auto summary = [](const std::vector<service::SchemeCount>& rows) {
        std::vector<std::pair<std::string, std::int32_t>> out;
        for (const service::SchemeCount& c : rows) {
            out.emplace_back(c.scheme + (c.costed ? "/" + std::to_string(c.costed->version) : ""),
                             c.count);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    using Counts = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(summary(r.operators), (Counts{{"argon2id/1", 1}, {"hmac", 1}, {"none", 1}}));
    EXPECT_EQ(summary(r.history), (Counts{{"hmac", 2}}));
    EXPECT_EQ(r.md5, 1);
    EXPECT_EQ(r.argon2id, 1);
    EXPECT_EQ(r.withoutWebDigest, 1);
    ASSERT_EQ(r.operators.size(), 3u);
    for (const service::SchemeCount& c : r.operators) {
        if (c.costed) {
            EXPECT_EQ(c.costed->cost, kCheap);
        }
    }
}

CS_BOTH_STORES(EncodingTest);

}  // namespace
}  // namespace cs::test
