// The common-password check through the tool on every store: off on a store
// made earlier until `policy set --blocklist on`, on for a store `init`
// makes; the administrator's words; the refusal's own message in `check`
// and `change`; and every bad value refused with one line. Messages are
// asserted in English (the tool's default seat in tests) and, for the
// form's message that `change` prints, in Portuguese (the form's catalogue
// is not installed in the tool).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "store/Cp1252.h"
#include "tests/support/CliRun.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using namespace Qt::StringLiterals;

class CliPolicyRulesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Atual00ZZ", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 3.0);
    }
    Result run(const QStringList& args, const QString& input = {}) {
        return cli(args, store->settings(), input);
    }
    Result check(const QString& password) { return run({u"check"_s, u"ANA"_s}, password + u'\n'); }
    QString commonFlag() {
        return store->scalar(u"SELECT IDLISTACOMUM FROM REGRASENHA"_s).toString();
    }
};

TEST_P(CliPolicyRulesTest, CheckOffUntilTurnedOnAndItsOwnMessage) {
    EXPECT_EQ(check(u"Password12"_s).status, 0);
    EXPECT_EQ(run({u"init"_s}).status, 0);  // an earlier store keeps it off
    EXPECT_EQ(check(u"Password12"_s).status, 0);

    EXPECT_EQ(run({u"policy"_s, u"set"_s, u"--blocklist"_s, u"on"_s}).status, 0);
    EXPECT_EQ(commonFlag(), u"S"_s);
    EXPECT_EQ(store
                  ->scalar(u"SELECT DSDETALHE FROM EVENTOSENHA WHERE TPEVENTO = "
                           u"'policy-changed' ORDER BY NREVENTO DESC"_s)
                  .toString(),
              u"IDLISTACOMUM=S"_s);
    const Result r = check(u"Password12"_s);
    EXPECT_EQ(r.status, 1);
    // The array is the exported verdict's: "ERRO" with the picture's figures.
    EXPECT_EQ(r.out.trimmed(), uR"(["ERRO",1,2,8,0])"_s);
    EXPECT_TRUE(r.err.contains(u"too common"_s)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u"Password12"_s, Qt::CaseInsensitive));
    EXPECT_EQ(check(u"Xq7Vbnz99"_s).status, 0);

    // The form's flow refuses it with the rule's message, and stores nothing.
    const Result changed = run({u"change"_s, u"ANA"_s}, u"Atual00ZZ\nSenha2024\nSenha2024\n"_s);
    EXPECT_EQ(changed.status, 1);
    // In the run's language (English here), as the tool's own lines are.
    EXPECT_TRUE(changed.out.contains(u"The new password is too common"_s))
        << changed.out.toStdString();
    EXPECT_EQ(
        store->scalar(u"SELECT DSDETALHE FROM EVENTOSENHA WHERE TPEVENTO = 'refused'"_s).toString(),
        u"common"_s);

    EXPECT_EQ(run({u"policy"_s, u"set"_s, u"--blocklist"_s, u"off"_s}).status, 0);
    EXPECT_EQ(commonFlag(), u"N"_s);
    EXPECT_EQ(check(u"Password12"_s).status, 0);
}

TEST_P(CliPolicyRulesTest, NewStoreStartsWithTheCheck) {
    for (const char* t : {"CONTROLSENHA", "FILIOPER", "OPERGRUPOP", "PARAMSENHA", "GRUPOPER",
                          "OPERADOR", "REGRASENHA", "PALAVRASENHA"}) {
        store->exec(u"DROP TABLE "_s + QLatin1String(t));
    }
    EXPECT_EQ(json(run({u"init"_s})).value(u"schema"_s).toString(), u"created"_s);
    EXPECT_EQ(commonFlag(), u"S"_s);
    // Made by init, not by an administrator's change: nothing in the trail.
    EXPECT_EQ(store
                  ->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA WHERE DSDETALHE LIKE "
                           u"'%IDLISTACOMUM%'"_s)
                  .toInt(),
              0);
}

TEST_P(CliPolicyRulesTest, AdministratorsWords) {
    ASSERT_EQ(run({u"policy"_s, u"set"_s, u"--blocklist"_s, u"on"_s}).status, 0);
    EXPECT_EQ(check(u"XMercadão12"_s).status, 0);
    const QJsonObject added = json(run({u"policy"_s, u"words"_s, u"add"_s, u" MERCADÃO "_s}));
    EXPECT_EQ(added.value(u"word"_s).toString(), u"mercadão"_s);
    EXPECT_TRUE(added.value(u"changed"_s).toBool());
    EXPECT_FALSE(
        json(run({u"policy"_s, u"words"_s, u"add"_s, u"Mercadão"_s})).value(u"changed"_s).toBool());
    EXPECT_EQ(check(u"XMercadão12"_s).status, 1);
    EXPECT_EQ(check(u"XMERCADÃO12"_s).status, 1);

    const Result listed = run({u"--json"_s, u"policy"_s, u"words"_s});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(QJsonDocument::fromJson(listed.out.toUtf8()).array(),
              QJsonArray({QJsonObject{{u"word"_s, u"mercadão"_s}}}));

    EXPECT_TRUE(json(run({u"policy"_s, u"words"_s, u"remove"_s, u"mercadão"_s}))
                    .value(u"changed"_s)
                    .toBool());
    EXPECT_FALSE(json(run({u"policy"_s, u"words"_s, u"remove"_s, u"mercadão"_s}))
                     .value(u"changed"_s)
                     .toBool());
    EXPECT_EQ(check(u"XMercadão12"_s).status, 0);
    EXPECT_EQ(store
                  ->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA WHERE DSDETALHE LIKE "
                           u"'PALAVRASENHA%'"_s)
                  .toInt(),
              2);
}

TEST_P(CliPolicyRulesTest, RunLimitsSetClearedAndShownInTheirWords) {
    const auto limits = [&] {
        return store->rows(u"SELECT NRMAXREPETE, NRMAXSEQUEN FROM REGRASENHA"_s);
    };
    ASSERT_EQ(
        run({u"policy"_s, u"set"_s, u"--max-repeat"_s, u"2"_s, u"--max-sequence"_s, u"3"_s}).status,
        0);
    ASSERT_EQ(limits().size(), 1);
    EXPECT_EQ(limits()[0][0].toInt(), 2);
    EXPECT_EQ(limits()[0][1].toInt(), 3);
    const Result repeated = check(u"Xqvbbb48"_s);
    EXPECT_EQ(repeated.status, 1);
    EXPECT_EQ(repeated.out.trimmed(), uR"(["ERRO",1,2,8,0])"_s);
    EXPECT_TRUE(repeated.err.contains(u"more than 2 identical characters"_s))
        << repeated.err.toStdString();
    const Result sequence = check(u"Xqv1234z"_s);
    EXPECT_TRUE(sequence.err.contains(u"sequence (such as 1234 or abcd) of more than 3"_s))
        << sequence.err.toStdString();
    const Result changed = run({u"change"_s, u"ANA"_s}, u"Atual00ZZ\nXqv1234z\nXqv1234z\n"_s);
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(changed.out.contains(u"more than 3"_s)) << changed.out.toStdString();

    // 0 clears a limit, and leaves the other as it was.
    ASSERT_EQ(run({u"policy"_s, u"set"_s, u"--max-repeat"_s, u"0"_s}).status, 0);
    EXPECT_TRUE(limits()[0][0].isNull());
    EXPECT_EQ(limits()[0][1].toInt(), 3);
    EXPECT_EQ(check(u"Xqvbbb48"_s).status, 0);
}

// The least-different, history-days and minimum-age rules: set, shown by
// explain, refused by `change` with their figures (the form's catalogue, in
// Portuguese), the minimum age waived by an administrator's reset, and each
// cleared by 0.
TEST_P(CliPolicyRulesTest, TimeAndDifferenceRulesThroughTheForm) {
    // No depth: the history by days alone keeps a replaced password.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 0.0);
    const auto values = [&] {
        return store->rows(u"SELECT NRDIFERSENHA, NRDIASHIST, NRHORASMIN FROM REGRASENHA"_s);
    };
    ASSERT_EQ(run({u"policy"_s, u"set"_s, u"--min-different"_s, u"3"_s, u"--history-days"_s,
                   u"30"_s, u"--min-age-hours"_s, u"2"_s})
                  .status,
              0);
    ASSERT_EQ(values().size(), 1);
    EXPECT_EQ(values()[0][0].toInt(), 3);
    EXPECT_EQ(values()[0][1].toInt(), 30);
    EXPECT_EQ(values()[0][2].toInt(), 2);
    const Result explained = run({u"--json"_s, u"policy"_s, u"explain"_s, u"ANA"_s});
    ASSERT_EQ(explained.status, 0) << explained.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(explained.out.toUtf8()).object();
    EXPECT_EQ(o.value(u"minDifferent"_s).toInt(), 3);
    EXPECT_EQ(o.value(u"historyDays"_s).toInt(), 30);
    EXPECT_EQ(o.value(u"minAgeHours"_s).toInt(), 2);
    const Result table = run({u"policy"_s, u"explain"_s, u"ANA"_s});
    EXPECT_TRUE(table.out.contains(u"last 30 day(s)"_s)) << table.out.toStdString();

    const auto change = [&](const char* current, const char* next) {
        const QString typed = QString::fromLatin1(current) + u'\n' + QString::fromLatin1(next) +
                              u'\n' + QString::fromLatin1(next) + u'\n';
        return run({u"change"_s, u"ANA"_s}, typed);
    };
    // Too like the current one: two new characters of the three asked.
    const Result similar = change("Atual00ZZ", "Atual00XY");
    EXPECT_EQ(similar.status, 1);
    EXPECT_TRUE(similar.out.contains(u"at least 3 character(s)"_s)) << similar.out.toStdString();
    ASSERT_EQ(change("Atual00ZZ", "Bcdef12GH").status, 0);
    // Just changed: the next change waits the two hours.
    const Result soon = change("Bcdef12GH", "Mnopq34RS");
    EXPECT_EQ(soon.status, 1);
    EXPECT_TRUE(soon.out.contains(u"Try again in 2 hour(s)"_s)) << soon.out.toStdString();
    // An administrator's reset waits for nothing, and frees the operator's next change.
    ASSERT_EQ(run({u"reset"_s, u"ANA"_s}, u"Provis55EE\n"_s).status, 0);
    // The password replaced an hour ago is still within the days.
    const Result recent = change("Provis55EE", "Atual00ZZ");
    EXPECT_EQ(recent.status, 1);
    EXPECT_TRUE(recent.out.contains(u"in the last 30 day(s)"_s)) << recent.out.toStdString();
    EXPECT_EQ(change("Provis55EE", "Mnopq34RS").status, 0);

    ASSERT_EQ(
        run({u"policy"_s, u"set"_s, u"--min-age-hours"_s, u"0"_s, u"--history-days"_s, u"0"_s})
            .status,
        0);
    EXPECT_TRUE(values()[0][1].isNull());
    EXPECT_TRUE(values()[0][2].isNull());
    EXPECT_EQ(values()[0][0].toInt(), 3);
    EXPECT_EQ(change("Mnopq34RS", "Uvwxy56TZ").status, 0);
}

TEST_P(CliPolicyRulesTest, BadValuesRefusedWithOneLine) {
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {{u"policy"_s, u"set"_s, u"--blocklist"_s, u"yes"_s}, "--blocklist takes on or off"},
        {{u"policy"_s, u"set"_s, u"--blocklist"_s, u"ON"_s}, "--blocklist takes on or off"},
        {{u"policy"_s, u"set"_s, u"--max-repeat"_s, u"100"_s}, "from 1 to 99"},
        {{u"policy"_s, u"set"_s, u"--max-repeat"_s, u"-1"_s}, "from 1 to 99"},
        {{u"policy"_s, u"set"_s, u"--max-repeat"_s, u"2.5"_s}, "from 1 to 99"},
        {{u"policy"_s, u"set"_s, u"--max-sequence"_s, u"1"_s}, "from 2 to 99"},
        {{u"policy"_s, u"set"_s, u"--max-sequence"_s, u"x"_s}, "from 2 to 99"},
        {{u"policy"_s, u"set"_s, u"--min-different"_s, u"100"_s}, "from 1 to 99"},
        {{u"policy"_s, u"set"_s, u"--min-different"_s, u"-2"_s}, "from 1 to 99"},
        {{u"policy"_s, u"set"_s, u"--history-days"_s, u"3651"_s}, "from 1 to 3650"},
        {{u"policy"_s, u"set"_s, u"--history-days"_s, u"1.5"_s}, "from 1 to 3650"},
        {{u"policy"_s, u"set"_s, u"--min-age-hours"_s, u"8761"_s}, "from 1 to 8760"},
        {{u"policy"_s, u"set"_s, u"--min-age-hours"_s, u""_s}, "from 1 to 8760"},
        {{u"policy"_s, u"words"_s, u"add"_s}, "takes one word"},
        {{u"policy"_s, u"words"_s, u"add"_s, u"a"_s, u"b"_s}, "takes one word"},
        {{u"policy"_s, u"words"_s, u"add"_s, u"   "_s}, "1 to 60"},
        {{u"policy"_s, u"words"_s, u"add"_s, QString(61, u'x')}, "1 to 60"},
        {{u"policy"_s, u"words"_s, u"add"_s, u"a\tb"_s}, "1 to 60"},
        {{u"policy"_s, u"words"_s, u"add"_s, u"日本"_s}, "1 to 60"},
        {{u"policy"_s, u"words"_s, u"drop"_s, u"x"_s}, "use add, remove or list"},
        {{u"policy"_s, u"words"_s, u"list"_s, u"x"_s}, "takes nothing more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        expectOneLineError(run(c.args), c.says);
    }
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM REGRASENHA"_s).toInt(), 0);
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM PALAVRASENHA"_s).toInt(), 0);
}

CS_BOTH_STORES(CliPolicyRulesTest);

}  // namespace
}  // namespace cs::test
