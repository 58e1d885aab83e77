// The policy verdict on both stores: the control gate, the order length,
// composition, history, the five slots with their types, and which failures
// travel.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "service/ConversionError.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "service/Srv_rev00015.h"
#include "store/Cp1252.h"
#include "store/Error.h"
#include "store/RecordSet.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::getControleSenha;
using service::getControleSenhaGrupoPrincipal;

const QVariant kNull = QVariant(QMetaType::fromType<QString>());
const QVariant kNullNumber = QVariant(QMetaType::fromType<double>());

// What a verdict must hold; slot 4 is a double only when depth is given.
struct Expected {
    const char* status;
    std::int32_t upper;
    std::int32_t digits;
    std::int32_t length;
    std::optional<double> depth;
};

void expectVerdict(const Variant& v, const Expected& want) {
    ASSERT_TRUE(v.isArray());
    const Variant::Array& a = v.asArray();
    ASSERT_EQ(a.size(), 5u);
    ASSERT_TRUE(a[0].isString());
    EXPECT_EQ(a[0].asString(), want.status);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(a[static_cast<std::size_t>(i)].type(), Variant::Type::Integer) << "slot " << i;
    }
    EXPECT_EQ(a[1], Variant(want.upper));
    EXPECT_EQ(a[2], Variant(want.digits));
    EXPECT_EQ(a[3], Variant(want.length));
    if (want.depth) {
        EXPECT_EQ(a[4].type(), Variant::Type::Float);
        EXPECT_EQ(a[4], Variant(*want.depth));
    } else {
        EXPECT_EQ(a[4].type(), Variant::Type::Integer);
        EXPECT_EQ(a[4], Variant(0));
    }
}

std::string plus(const std::string& password) {
    return testCrypto().CriptoPlus(password);
}
std::string legacy(const std::string& password) {
    return testCrypto().Cripto(password, host::Criptografa::kLegacyKey);
}

// ANA in group 1 (control on), her history newest first:
//   Repete11AA (current encoding), Legado22BB (legacy encoding),
//   Antiga33CC, Velha44DD.
class VerdictTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Atual00ZZ", 1);
        addHistory("2024-05-01 08:00:00.000", plus("Repete11AA"));
        addHistory("2024-04-01 08:00:00.000", legacy("Legado22BB"));
        addHistory("2024-03-01 08:00:00.000", plus("Antiga33CC"));
        addHistory("2024-02-01 08:00:00.000", plus("Velha44DD"));
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 3.0);
    }

    void addHistory(const char* when, const std::string& encoded) {
        store->addHistory(QStringLiteral("ANA"), QString::fromLatin1(when),
                          QString::fromLatin1(encoded));
    }
    void setGroupFlag(const QVariant& flag) {
        store->exec(QStringLiteral("UPDATE GRUPOPER SET IDUTCTRSENOP = ?"), {flag});
    }
    Variant verdict(const std::string& password, const std::string& code = "ANA") {
        return getControleSenha(*rdm, code, password);
    }
};

// One row per outcome of the verdict, with the switches that lead to it.
TEST_P(VerdictTest, EveryOutcomeWithItsSlots) {
    struct Case {
        const char* what;
        QVariant control;
        QVariant groupFlag;
        QVariant picture;
        QVariant depth;
        std::string password;
        Expected want;
    };
    const QVariant S = QStringLiteral("S");
    const QVariant pic = QStringLiteral("XXXXXXXX[M1][N2]");
    const Case cases[] = {
        {"control off", QStringLiteral("N"), S, pic, 3.0, "Repete11AA", {"OK", 0, 0, 0, {}}},
        {"control off, empty password", QStringLiteral("N"), S, pic, 3.0, "", {"OK", 0, 0, 0, {}}},
        {"lower-case s is not S", QStringLiteral("s"), S, pic, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"null switch", kNull, S, pic, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"empty switch", QStringLiteral(""), S, pic, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"group flag N", S, QStringLiteral("N"), pic, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"group flag null", S, kNull, pic, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"group flag blank", S, QStringLiteral(" "), pic, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"group flag lower-case s counts",
         S,
         QStringLiteral("s"),
         pic,
         3.0,
         "x",
         {"ERRO_TAMANHO", 1, 2, 8, {}}},
        {"no picture, accepted", S, S, kNull, 3.0, "x", {"OK", 0, 0, 0, {}}},
        {"blank picture, accepted", S, S, QStringLiteral("   "), 3.0, "", {"OK", 0, 0, 0, {}}},
        {"no picture, repeated", S, S, kNull, 3.0, "Repete11AA", {"ERRO_REPETE", 0, 0, 0, 3.0}},
        {"too short", S, S, pic, 3.0, "Ab12345", {"ERRO_TAMANHO", 1, 2, 8, {}}},
        {"too short and no capital: length first",
         S,
         S,
         pic,
         3.0,
         "ab",
         {"ERRO_TAMANHO", 1, 2, 8, {}}},
        {"blanks do not count toward the length",
         S,
         S,
         pic,
         3.0,
         "  Ab12345  ",
         {"ERRO_TAMANHO", 1, 2, 8, {}}},
        {"exactly the minimum length", S, S, pic, 3.0, "Ab123456", {"OK", 1, 2, 8, {}}},
        {"no capital", S, S, pic, 3.0, "abcdef12", {"ERRO", 1, 2, 8, {}}},
        {"one digit short", S, S, pic, 3.0, "Abcdefg1", {"ERRO", 1, 2, 8, {}}},
        {"accented capital is no capital",
         S,
         S,
         pic,
         3.0,
         cp1252::fromUnicode(u"Ébcdef12"),
         {"ERRO", 1, 2, 8, {}}},
        {"repeated", S, S, pic, 3.0, "Repete11AA", {"ERRO_REPETE", 1, 2, 8, 3.0}},
        {"repeated, legacy encoding", S, S, pic, 3.0, "Legado22BB", {"ERRO_REPETE", 1, 2, 8, 3.0}},
        {"accepted", S, S, pic, 3.0, "Nova55EEff", {"OK", 1, 2, 8, {}}},
        {"no demand of capitals or digits",
         S,
         S,
         QStringLiteral("XXXX"),
         3.0,
         "abcd",
         {"OK", 0, 0, 4, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->setPolicy(c.control, c.picture, c.depth);
        setGroupFlag(c.groupFlag);
        expectVerdict(verdict(c.password), c.want);
    }
}

// With a whole depth n the n newest rows are compared; 0, negative and null
// switch the check off; a depth that is no whole number compares every row.
TEST_P(VerdictTest, HistoryWalkFollowsTheDepth) {
    struct Case {
        QVariant depth;
        const char* password;
        bool repeated;
    };
    const Case cases[] = {
        {0.0, "Repete11AA", false},
        {-1.0, "Repete11AA", false},
        {kNullNumber, "Repete11AA", false},
        {1.0, "Repete11AA", true},
        {1.0, "Legado22BB", false},
        {2.0, "Legado22BB", true},
        {2.0, "Antiga33CC", false},
        {3.0, "Antiga33CC", true},
        {3.0, "Velha44DD", false},
        {4.0, "Velha44DD", true},
        {10.0, "Velha44DD", true},
        {2.5, "Velha44DD", true},
        {0.5, "Velha44DD", true},
        {10.0, "Nunca99GGhh", false},
        // The password in use is newer than any history row: refused at any
        // depth that reads the history.
        {1.0, "Atual00ZZ", true},
        {0.5, "Atual00ZZ", true},
        {0.0, "Atual00ZZ", false},
        // A depth that is not finite reads as unset.
        {std::numeric_limits<double>::infinity(), "Repete11AA", false},
        {std::numeric_limits<double>::quiet_NaN(), "Velha44DD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " at depth " + c.depth.toString().toStdString());
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), c.depth);
        if (c.repeated) {
            expectVerdict(verdict(c.password), {"ERRO_REPETE", 1, 2, 8, c.depth.toDouble()});
        } else {
            expectVerdict(verdict(c.password), {"OK", 1, 2, 8, {}});
        }
    }
}

// A long history is read only as deep as a whole depth goes: a repeat older
// than the depth is accepted, and the store hands the verdict and the rows a
// confirmation compares a handful of rows, not the history. The exported
// history still gives every row.
TEST_P(VerdictTest, LongHistoryIsReadOnlyToTheDepth) {
    const int older = 200;
    addHistory("2020-01-01 08:00:00.000", plus("Antiga00AA"));
    for (int i = 0; i < older; ++i) {
        store->addHistory(QStringLiteral("ANA"),
                          QStringLiteral("2023-01-%1 08:%2:00.000")
                              .arg(1 + i / 60, 2, 10, QLatin1Char('0'))
                              .arg(i % 60, 2, 10, QLatin1Char('0')),
                          QString::fromLatin1(plus("Outra" + std::to_string(i) + "Xy")));
    }
    const int total = older + 5;
    const store::Connection& c = rdm->adcControleSenha;
    const auto rowsFor = [&](auto&& work) {
        const std::uint64_t before = c.rowsReceived();
        work();
        return c.rowsReceived() - before;
    };

    // The policy row, the group's flag, the password in use and 3 history rows.
    EXPECT_LE(rowsFor([&] { expectVerdict(verdict("Antiga00AA"), {"OK", 1, 2, 8, {}}); }), 6u);
    EXPECT_LE(rowsFor([&] {
                  expectVerdict(verdict("Antiga33CC"), {"ERRO_REPETE", 1, 2, 8, 3.0});
              }),
              6u);
    EXPECT_LE(rowsFor([&] {
                  store::RecordSet rows;
                  rows.setData(Variant(service::comparedHistory(*rdm, "ANA", 3.0)));
                  EXPECT_EQ(rows.recordCount(), 3);
                  EXPECT_EQ(rows.asString(u"CDSENHALT"), plus("Repete11AA"));
              }),
              3u);
    EXPECT_EQ(
        rowsFor([&] { EXPECT_TRUE(service::comparedHistory(*rdm, "ANA", 0).bytes.isEmpty()); }),
        0u);

    // A depth that is not a whole number compares every row, as it always has.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 2.5);
    expectVerdict(verdict("Antiga00AA"), {"ERRO_REPETE", 1, 2, 8, 2.5});

    EXPECT_GE(rowsFor([&] {
                  store::RecordSet all;
                  all.setData(service::getControlSenha(*rdm, QStringLiteral("ANA")));
                  EXPECT_EQ(all.recordCount(), total);
              }),
              static_cast<std::uint64_t>(total));
}

TEST_P(VerdictTest, HistoryIsThatOfTheOperatorOnly) {
    store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Atual00ZZ", 1);
    expectVerdict(verdict("Repete11AA", "BIA"), {"OK", 1, 2, 8, {}});
    // The 12-character form of the code names the same operator.
    expectVerdict(verdict("Repete11AA", "ANA         "), {"ERRO_REPETE", 1, 2, 8, 3.0});
}

// Length is judged on the trimmed password, the history on the password
// exactly as typed, blanks included.
TEST_P(VerdictTest, EncodingsComeFromTheUntrimmedPassword) {
    addHistory("2024-06-01 08:00:00.000", plus("  Branco55EE "));
    addHistory("2024-06-02 08:00:00.000", legacy("\tTab66FFgg"));
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXXX[M1][N2]"), 10.0);
    expectVerdict(verdict("  Branco55EE "), {"ERRO_REPETE", 1, 2, 9, 10.0});
    expectVerdict(verdict("Branco55EE"), {"OK", 1, 2, 9, {}});
    expectVerdict(verdict("  Branco55EE"), {"OK", 1, 2, 9, {}});
    expectVerdict(verdict("\tTab66FFgg"), {"ERRO_REPETE", 1, 2, 9, 10.0});
    expectVerdict(verdict("Tab66FFgg"), {"OK", 1, 2, 9, {}});
}

TEST_P(VerdictTest, EmptyPolicyTableTurnsControlOff) {
    store->exec(QStringLiteral("DELETE FROM PARAMSENHA"));
    expectVerdict(verdict("Repete11AA"), {"OK", 0, 0, 0, {}});
}

// Each call sees the policy and history as they are now.
TEST_P(VerdictTest, EachCallReadsTheStoreAnew) {
    expectVerdict(verdict("Nova55EEff"), {"OK", 1, 2, 8, {}});
    addHistory("2024-07-01 08:00:00.000", plus("Nova55EEff"));
    expectVerdict(verdict("Nova55EEff"), {"ERRO_REPETE", 1, 2, 8, 3.0});
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXXXXXX[N3]"), 3.0);
    expectVerdict(verdict("Nova55EEff"), {"ERRO_TAMANHO", 0, 3, 12, {}});
}

TEST_P(VerdictTest, MainGroupFlag) {
    store->addGroup(2, QStringLiteral("S"));
    store->addGroup(3, QStringLiteral("n"));
    store->addGroup(4, QString());
    // A member of a group with control on, but not as the main group.
    store->addOperator(QStringLiteral("SEMPRINC"), QStringLiteral("x"), "x", 0);
    store->addMembership(QStringLiteral("SEMPRINC"), 2, QStringLiteral("N"));
    store->addOperator(QStringLiteral("MINUSC"), QStringLiteral("x"), "x", 3);
    store->addOperator(QStringLiteral("SEMFLAG"), QStringLiteral("x"), "x", 4);
    EXPECT_EQ(getControleSenhaGrupoPrincipal(*rdm, "ANA"), "S");
    EXPECT_EQ(getControleSenhaGrupoPrincipal(*rdm, "SEMPRINC"), "N");
    EXPECT_EQ(getControleSenhaGrupoPrincipal(*rdm, "MINUSC"), "N");
    EXPECT_EQ(getControleSenhaGrupoPrincipal(*rdm, "SEMFLAG"), "N");
    EXPECT_EQ(getControleSenhaGrupoPrincipal(*rdm, "NINGUEM"), "N");
    setGroupFlag(QStringLiteral("s"));
    EXPECT_EQ(getControleSenhaGrupoPrincipal(*rdm, "ANA"), "S");
    expectVerdict(verdict("Repete11AA", "SEMPRINC"), {"OK", 0, 0, 0, {}});
}

// The group lookup turns a failure into its result; the verdict fails with
// it rather than take the failure for control off.
TEST_P(VerdictTest, GroupLookupNeverRaisesButTheVerdictFails) {
    store->exec(QStringLiteral("DROP TABLE OPERGRUPOP"));
    const std::string flag = getControleSenhaGrupoPrincipal(*rdm, "ANA");
    EXPECT_NE(flag.find("adqGrupo_CtrlSen"), std::string::npos) << flag;
    try {
        (void)verdict("Repete11AA");
        ADD_FAILURE() << "a verdict without the group's flag";
    } catch (const store::Error& e) {
        EXPECT_NE(e.component().indexOf(QStringLiteral("adqGrupo_CtrlSen")), -1) << e.what();
    }
}

// With control off neither the picture nor the history is read.
TEST_P(VerdictTest, ControlOffReadsNoHistory) {
    store->setPolicy(QStringLiteral("N"), QStringLiteral("[M99999999999]"), 3.0);
    store->exec(QStringLiteral("DROP TABLE CONTROLSENHA"));
    expectVerdict(verdict("Repete11AA"), {"OK", 0, 0, 0, {}});
}

TEST_P(VerdictTest, FailuresTravelOutOfTheVerdict) {
    // A count beyond the 32-bit range ends the evaluation.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XX[M99999999999]"), 3.0);
    EXPECT_THROW((void)verdict("Nova55EEff"), service::ConversionError);
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XX[N2147483648]"), 3.0);
    EXPECT_THROW((void)verdict("Nova55EEff"), service::ConversionError);

    // A store failure while reading the history.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 3.0);
    store->exec(QStringLiteral("DROP TABLE CONTROLSENHA"));
    try {
        (void)verdict("Nova55EEff");
        FAIL() << "no error";
    } catch (const store::Error& e) {
        EXPECT_EQ(e.component(), QStringLiteral("adqControlSenha"));
    }
    // A store failure while reading the policy.
    store->exec(QStringLiteral("ALTER TABLE PARAMSENHA RENAME TO PARAMSENHA_AWAY"));
    EXPECT_THROW((void)verdict("Nova55EEff"), store::Error);

    // After a failure the module works again.
    store->exec(QStringLiteral("ALTER TABLE PARAMSENHA_AWAY RENAME TO PARAMSENHA"));
    setGroupFlag(QStringLiteral("N"));
    expectVerdict(verdict("Nova55EEff"), {"OK", 0, 0, 0, {}});
}

// The current password in its legacy encoding is the password in use too,
// and an operator without history is still compared with it.
TEST_P(VerdictTest, CurrentPasswordInEitherEncodingIsRepeated) {
    store->exec(QStringLiteral("DELETE FROM CONTROLSENHA"));
    store->exec(QStringLiteral("UPDATE OPERADOR SET CDSENHOPER = ?"),
                {QString::fromLatin1(legacy("Atual00ZZ"))});
    expectVerdict(verdict("Atual00ZZ"), {"ERRO_REPETE", 1, 2, 8, 3.0});
    expectVerdict(verdict("Outra11YY"), {"OK", 1, 2, 8, {}});
}

// The policy row as the dialog reads it: its seven columns, the first row.
TEST_P(VerdictTest, PolicyRowForTheDialog) {
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 3.0, 4.0);
    store::RecordSet rs;
    rs.setData(service::getParamSenha(*rdm));
    ASSERT_EQ(rs.recordCount(), 1);
    std::vector<QString> names;
    for (const store::FieldDef& f : rs.fields()) names.push_back(f.name);
    EXPECT_EQ(names,
              (std::vector<QString>{QStringLiteral("NRDIASEXPSEN"), QStringLiteral("NRDIASAVISO"),
                                    QStringLiteral("NRALTSENHREP"), QStringLiteral("CDPICTSENHA"),
                                    QStringLiteral("NRERROSENHA"), QStringLiteral("QTMINSISINA"),
                                    QStringLiteral("IDUTCTRLSEN")}));
    EXPECT_EQ(rs.field(u"NRERROSENHA"), Variant(4.0));
    EXPECT_EQ(rs.field(u"NRALTSENHREP"), Variant(3.0));
    EXPECT_EQ(rs.asString(u"CDPICTSENHA"), "XXXXXXXX[M1][N2]");
    EXPECT_EQ(rs.asString(u"IDUTCTRLSEN"), "S");

    store->exec(QStringLiteral("DELETE FROM PARAMSENHA"));
    rs.setData(service::getParamSenha(*rdm));
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(rs.fields().size(), 7u);

    // A number that is not finite travels as null, never as a failure.
    store->setPolicy(QStringLiteral("S"), QString(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity());
    rs.setData(service::getParamSenha(*rdm));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_TRUE(rs.field(u"NRALTSENHREP").isNull());
    EXPECT_TRUE(rs.field(u"NRERROSENHA").isNull());
    EXPECT_EQ(rs.field(u"NRDIASEXPSEN"), Variant(90.0));

    store->exec(QStringLiteral("ALTER TABLE PARAMSENHA RENAME TO PARAMSENHA_AWAY"));
    const Variant failed = service::getParamSenha(*rdm);
    ASSERT_TRUE(failed.isString());
    EXPECT_NE(failed.asString().find("adqParamSenha"), std::string::npos) << failed.asString();
}

// The common-password rule, off until the store's rules turn it on: after
// the picture, before the history; "ERRO" with the picture's figures to the
// exported verdict, its own rule to the form and the tool.
TEST_P(VerdictTest, CommonPasswordsAndPersonalWords) {
    const auto typed = [&](const std::string& password) {
        return service::judgePassword(*rdm, "ANA", password);
    };
    EXPECT_EQ(typed("Password12").status, service::VerdictStatus::Accepted);
    store->exec(
        QStringLiteral("INSERT INTO REGRASENHA (IDREGRASENHA, IDLISTACOMUM) VALUES (1, 'S')"));
    store->exec(QStringLiteral("INSERT INTO PALAVRASENHA (DSPALAVRA) VALUES ('lojaxpto')"));
    struct Case {
        const char* password;
        Expected want;
        service::RuleCode rule;
    };
    const Case cases[] = {
        {"Password12", {"ERRO", 1, 2, 8, {}}, service::RuleCode::Common},
        {"SENHA2024", {"ERRO", 1, 2, 8, {}}, service::RuleCode::Common},
        {"LojaXpto77", {"ERRO", 1, 2, 8, {}}, service::RuleCode::Common},  // the administrator's
        {"Anaxyzw12", {"ERRO", 1, 2, 8, {}}, service::RuleCode::Common},   // code and name
        {"Pass1", {"ERRO_TAMANHO", 1, 2, 8, {}}, service::RuleCode::TooShort},  // picture first
        {"Repete11AA", {"ERRO_REPETE", 1, 2, 8, 3.0}, service::RuleCode::Repeated},
        {"Xq7Vbnz99", {"OK", 1, 2, 8, {}}, service::RuleCode::Met},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        expectVerdict(verdict(c.password), c.want);
        EXPECT_EQ(typed(c.password).rule, c.rule);
    }
    // Control off decides nothing, whatever the rules.
    store->exec(QStringLiteral("UPDATE PARAMSENHA SET IDUTCTRLSEN = 'N'"));
    expectVerdict(verdict("Password12"), {"OK", 0, 0, 0, {}});
}

// The limits on runs: after the picture, before the common passwords; "ERRO"
// with the picture's figures, the rule and its limit to the form and the tool.
TEST_P(VerdictTest, RunsOfOneCharacterAndOfASequence) {
    store->exec(
        QStringLiteral("INSERT INTO REGRASENHA (IDREGRASENHA, IDLISTACOMUM, NRMAXREPETE, "
                       "NRMAXSEQUEN) VALUES (1, 'S', 2, 3)"));
    struct Case {
        const char* password;
        const char* status;
        service::RuleCode rule;
        std::int32_t limit;
    };
    const Case cases[] = {
        {"Xqvbbb48", "ERRO", service::RuleCode::LongRun, 2},
        {"Xqvbb48z", "OK", service::RuleCode::Met, 0},
        {"Xqv1234z", "ERRO", service::RuleCode::LongSequence, 3},
        {"Xqv123zk", "OK", service::RuleCode::Met, 0},
        {"Dcba7k9x", "ERRO", service::RuleCode::LongSequence, 3},
        {"Aaa1", "ERRO_TAMANHO", service::RuleCode::TooShort, 0},  // the picture first
        {"Password12", "ERRO", service::RuleCode::Common, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        expectVerdict(verdict(c.password), {c.status, 1, 2, 8, {}});
        const service::Verdict v = service::judgePassword(*rdm, "ANA", c.password);
        EXPECT_EQ(v.rule, c.rule);
        EXPECT_EQ(v.limit, c.limit);
    }
}

CS_BOTH_STORES(VerdictTest);

// The rules of time, on the store's clock: the terminal's, set here, on a
// store without one of its own; the server's otherwise, the moments written
// relative to it. BIA's history and events are written per case.
class TimedRulesTest : public VerdictTest {
protected:
    void SetUp() override {
        VerdictTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Atual00ZZ", 1);
        now = service::storeNow(*rdm, service::Actor{{}, {}, clock});
    }
    // Days before the store's now, as the store writes a moment.
    QString before(double days) const { return datetime::toStoreText(now - days); }
    // The trail takes no deletion: each case has an operator of its own.
    void event(const QString& code, const char* kind, double daysBefore) {
        store->exec(QStringLiteral("INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO) "
                                   "VALUES (?, ?, ?)"),
                    {code, before(daysBefore), QString::fromLatin1(kind)});
    }
    service::Verdict judge(const std::string& password,
                           std::optional<std::string_view> current = std::nullopt,
                           const std::string& code = "BIA") {
        return service::judgePassword(*rdm, code, password, current, clock);
    }

    static constexpr double kMinute = 1.0 / 1440;
    // Held at the test's start: the exported verdict, which takes no clock,
    // reads the terminal's a moment later, well inside the minute the
    // edges leave.
    const datetime::Clock clock = [at = datetime::now()] { return at; };
    double now = 0;
};

TEST_P(TimedRulesTest, HistoryByDaysBesideTheDepth) {
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 1.0);
    store->exec(QStringLiteral("INSERT INTO REGRASENHA (IDREGRASENHA, NRDIASHIST) VALUES (1, 10)"));
    store->addHistory(QStringLiteral("BIA"), before(1), QString::fromStdString(plus("Novo11AA")));
    store->addHistory(QStringLiteral("BIA"), before(10 - kMinute),
                      QString::fromStdString(legacy("Dentro22BB")));
    store->addHistory(QStringLiteral("BIA"), before(10 + kMinute),
                      QString::fromStdString(plus("Fora33CC")));
    struct Case {
        const char* password;
        service::RuleCode rule;
        std::int32_t limit;
    };
    const Case cases[] = {
        {"Novo11AA", service::RuleCode::Repeated, 0},         // the depth says it first
        {"Dentro22BB", service::RuleCode::RecentlyUsed, 10},  // a minute inside the days
        {"Fora33CC", service::RuleCode::Met, 0},              // a minute past them
        {"Nunca44DD", service::RuleCode::Met, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const service::Verdict v = judge(c.password);
        EXPECT_EQ(v.rule, c.rule);
        EXPECT_EQ(v.limit, c.limit);
        if (c.rule == service::RuleCode::RecentlyUsed) {
            expectVerdict(getControleSenha(*rdm, "BIA", c.password), {"ERRO", 1, 2, 8, {}});
        }
    }
    // Without a depth the days still keep the password in use and the recent ones.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 0.0);
    EXPECT_EQ(judge("Atual00ZZ").rule, service::RuleCode::RecentlyUsed);
    EXPECT_EQ(judge("Novo11AA").rule, service::RuleCode::RecentlyUsed);
    EXPECT_EQ(judge("Fora33CC").rule, service::RuleCode::Met);
    // Unset, nothing but the depth counts.
    store->exec(QStringLiteral("UPDATE REGRASENHA SET NRDIASHIST = NULL"));
    EXPECT_EQ(judge("Dentro22BB").rule, service::RuleCode::Met);
}

TEST_P(TimedRulesTest, MinimumAgeFromTheOperatorsOwnChange) {
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 0.0);
    store->exec(QStringLiteral("INSERT INTO REGRASENHA (IDREGRASENHA, NRHORASMIN) VALUES (1, 3)"));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> events;  // kind, days before now
        std::int32_t hoursLeft;                              // 0: accepted
    };
    const double hour = 1.0 / 24;
    const Case cases[] = {
        {"never changed", {}, 0},
        {"just changed", {{"changed", kMinute}}, 3},
        {"half an hour ago", {{"changed", hour / 2}}, 3},
        {"a minute before the age", {{"changed", 3 * hour - kMinute}}, 1},
        {"a minute after it", {{"changed", 3 * hour + kMinute}}, 0},
        {"a reset after the change", {{"changed", kMinute * 2}, {"reset", kMinute}}, 0},
        {"a change after a reset", {{"reset", kMinute * 2}, {"changed", kMinute}}, 3},
        {"other events count not", {{"refused", kMinute}, {"wrong-password", kMinute}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = QStringLiteral("T%1").arg(++n);
        store->addOperator(code, code, "Atual00ZZ", 1);
        for (const auto& [kind, days] : c.events) event(code, kind, days);
        const service::Verdict v = judge("Outra55EE", std::nullopt, code.toStdString());
        EXPECT_EQ(v.rule, c.hoursLeft > 0 ? service::RuleCode::TooSoon : service::RuleCode::Met);
        EXPECT_EQ(v.limit, c.hoursLeft);
    }
    // Said before the picture's refusal, with the picture's figures to the
    // exported verdict.
    event(QStringLiteral("BIA"), "changed", kMinute);
    EXPECT_EQ(judge("curta").rule, service::RuleCode::TooSoon);
    expectVerdict(getControleSenha(*rdm, "BIA", "curta"), {"ERRO", 1, 2, 8, {}});
}

TEST_P(TimedRulesTest, LeastDifferentWhereTheCurrentPasswordIsKnown) {
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 0.0);
    store->exec(
        QStringLiteral("INSERT INTO REGRASENHA (IDREGRASENHA, NRDIFERSENHA) VALUES (1, 3)"));
    struct Case {
        const char* password;
        service::RuleCode rule;
    };
    const Case cases[] = {
        {"Atual00ZY", service::RuleCode::TooSimilar},  // one character new
        {"ZZlaut00A", service::RuleCode::TooSimilar},  // the same characters moved
        {"Atual00XY", service::RuleCode::TooSimilar},  // dropped two, 2 new
        {"Atual01XYW", service::RuleCode::Met},        // 3 new
        {"Bcdef12GH", service::RuleCode::Met},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const service::Verdict v = judge(c.password, std::string_view("Atual00ZZ"));
        EXPECT_EQ(v.rule, c.rule);
        EXPECT_EQ(v.limit, c.rule == service::RuleCode::Met ? 0 : 3);
        // The exported verdict has no current password: the rule cannot judge there.
        EXPECT_EQ(judge(c.password).rule, service::RuleCode::Met);
    }
}

CS_BOTH_STORES(TimedRulesTest);

}  // namespace
}  // namespace cs::test
