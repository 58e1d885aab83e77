// The tool's check, reset and block commands on both stores, and hostile
// passwords carried through them and through the service unchanged.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>

#include "host/Consiste.h"
#include "service/PasswordRules.h"
#include "service/Srv_rev00015.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "tests/service/QtPrint.h"
#include "tests/support/TestStore.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

// The expected stored form of a clear password: CriptoPlus output from the test crypto, read as
// Latin-1 so each byte becomes one character and compares equal to the CDSENHOPER text read back
// from the store.
QString enc(const std::string& password) {
    return QString::fromLatin1(testCrypto().CriptoPlus(password));
}

// What one run of the command leaves behind: its exit status and the full text it wrote to
// standard output and to standard error.
struct Outcome {
    int status;
    QString out;
    QString err;
};

class CliPasswordTest : public StoreTest {
protected:
    // ANA is in group 1, flagged S, with current password Atual00ZZ and two older ones in history,
    // the second with blanks around it; the picture and depth 3.0 give the 1, 2, 8 and the
    // trailing 3 seen in the check verdicts below.
    void SetUp() override {
        StoreTest::SetUp();
        // When the base setup skipped or failed there is no usable store, so nothing is seeded.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Atual00ZZ", 1);
        store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-05-01 08:00:00.000"),
                          enc("Repete11AA"));
        store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-04-01 08:00:00.000"),
                          enc("  Branco55EE "));
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 3.0);
    }

    // The command run in this process, standard input given as UTF-8 bytes.
    Outcome cli(const QStringList& args, QByteArray input = {}) {
        // The input is taken by value so this stream reads a buffer that lives for the whole call;
        // output and errors each go through their own stream.
        QTextStream in(&input, QIODevice::ReadOnly);
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        // The tool runs inside this process on the test store's settings; the trailing "en" picks
        // the language the asserted messages are written in.
        const int status =
            cli::run(args, store->settings(), {in, o, e, nullptr, false, QStringLiteral("en")});
        // QTextStream buffers what it writes, so without these flushes the returned strings could
        // miss the command's last output.
        o.flush();
        e.flush();
        return {status, out, err};
    }

    // The column name is spliced into the SQL text, so only literal column names belong here; the
    // operator code is bound as a parameter.
    QVariant column(const char* name, const char* code = "ANA") {
        return store->scalar(QStringLiteral("SELECT ") + QLatin1String(name) +
                                 QStringLiteral(" FROM OPERADOR WHERE CDOPERADOR = ?"),
                             {QString::fromLatin1(code)});
    }
    // With the history ordered newest first, the scalar is ANA's most recently replaced password,
    // the one a reset has just pushed into history.
    QString newestReplaced() {
        return store
            ->scalar(QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA WHERE CDOPERADOR = "
                                    "'ANA' ORDER BY DTALTSENHA DESC"))
            .toString();
    }
    // Everything but the password rows: the tables and their columns.
    QList<QVariantList> schema() {
        // On SQLite this lists each object's name and creation SQL; on the other store every
        // column of the public schema with its type, so a dropped or altered table changes the
        // result either way.
        return store->rows(
            onSqlite(GetParam())
                ? QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")
                : QStringLiteral("SELECT table_name, column_name, data_type FROM "
                                 "information_schema.columns WHERE table_schema = 'public' "
                                 "ORDER BY 1, 2"));
    }

    // An error: one line on standard error, nothing on standard output.
    static void expectError(const Outcome& r, const char* fragment) {
        // Status kError, nothing on standard output, and standard error exactly one
        // newline-terminated line that starts with the program name and holds the fragment.
        EXPECT_EQ(r.status, cli::kError);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QLatin1String("controlesenha: "))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(r.err.contains(QLatin1String(fragment))) << r.err.toStdString();
    }
};

// Each case feeds one line to check ANA and expects the verdict array: status text, then 1, 2 and
// 8 from the picture, then the depth when the password repeats and 0 otherwise; for example
// "abcdefgh12" is long enough but has no capital, so it gives ERRO.
TEST_P(CliPasswordTest, CheckPrintsTheVerdict) {
    struct Case {
        QByteArray input;
        const char* json;
        int status;
    };
    // Input without a final newline is still read and only the first line counts; "   ab123   "
    // has 11 characters but only 5 once trimmed, so it fails the length of 8, while "Branco55EE"
    // without its blanks is not the stored "  Branco55EE " and passes.
    const Case cases[] = {
        {"Ab123456\n", R"(["OK",1,2,8,0])", cli::kOk},
        {"Ab123456", R"(["OK",1,2,8,0])", cli::kOk},
        {"ab\n", R"(["ERRO_TAMANHO",1,2,8,0])", cli::kRefused},
        {"   ab123   \n", R"(["ERRO_TAMANHO",1,2,8,0])", cli::kRefused},
        {"abcdefgh12\n", R"(["ERRO",1,2,8,0])", cli::kRefused},
        {"Repete11AA\nsecond line\n", R"(["ERRO_REPETE",1,2,8,3])", cli::kRefused},
        // Only the line end goes: blanks are part of the password.
        {"  Branco55EE \n", R"(["ERRO_REPETE",1,2,8,3])", cli::kRefused},
        {"  Branco55EE \r\n", R"(["ERRO_REPETE",1,2,8,3])", cli::kRefused},
        {"Branco55EE\n", R"(["OK",1,2,8,0])", cli::kOk},
        {"  Branco55EE\n", R"(["OK",1,2,8,0])", cli::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const Outcome r = cli({QStringLiteral("check"), QStringLiteral("ANA")}, c.input);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // Standard output carries exactly the verdict line, refusals included; only the status
        // tells accepted from refused.
        EXPECT_EQ(r.out, QString::fromLatin1(c.json) + QLatin1Char('\n'));
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

// Each misuse ends in one error line: no input at all, no operator code, a code longer than 12
// characters, a character outside Windows-1252, and an operator that does not exist.
TEST_P(CliPasswordTest, CheckErrors) {
    const QStringList check{QStringLiteral("check"), QStringLiteral("ANA")};
    expectError(cli(check), "no password on standard input");
    expectError(cli({QStringLiteral("check")}, "x\n"), "exactly one operator code");
    expectError(cli({QStringLiteral("check"), QStringLiteral("CODIGOMUITOLONGO")}, "x\n"),
                "longer than 12");
    expectError(cli(check, "Senha \xe5\x90\x8d\n"), "Windows-1252");
    expectError(cli({QStringLiteral("check"), QStringLiteral("NINGUEM")}, "Ab123456\n"),
                "no operator 'NINGUEM'");
    // A failure of the verdict itself, without the password in its text.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XX[M99999999999]"), 3.0);
    // A tag count too large for an integer makes the verdict fail while reading the picture, and
    // the error must not echo the password being judged.
    const Outcome r = cli(check, "Segredo99\n");
    expectError(r, "not a valid integer");
    EXPECT_FALSE(r.err.contains(QLatin1String("Segredo99")));
    // Renaming the history column makes the history query fail, and the error names that query,
    // adqControlSenha.
    store->exec(QStringLiteral("ALTER TABLE CONTROLSENHA RENAME COLUMN CDSENHALT TO CDSENHALT_X"));
    // A plain picture is set first so reading the picture succeeds and the failure comes from the
    // store.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XX"), 3.0);
    expectError(cli(check, "Segredo99\n"), "adqControlSenha");
}

TEST_P(CliPasswordTest, ResetStoresTheNewPassword) {
    store->exec(QStringLiteral("UPDATE OPERADOR SET IDSTATUSENHA = 'I'"));
    // Kept to show that the replaced stored form is what lands in history.
    const QVariant before = column("CDSENHOPER");
    const double start = datetime::now();
    const Outcome r = cli({QStringLiteral("reset"), QStringLiteral("ANA")}, "Nova55EEff\n");
    ASSERT_EQ(r.status, cli::kOk) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("{\"changed\":true,\"operator\":\"ANA\"}\n"));

    EXPECT_EQ(column("CDSENHOPER").toString(), enc("Nova55EEff"));
    // SenhaOK confirms the stored form against the clear text, beyond its equality with enc.
    EXPECT_TRUE(testCrypto().SenhaOK("Nova55EEff", column("CDSENHOPER").toString().toStdString()));
    // A fixed digest rather than one computed here, so any change in the bytes digested or in the
    // hashing shows up.
    EXPECT_EQ(column("CDSENHAOPERWEB").toString(),
              QStringLiteral("371cdf925085312b571662f82c5cc3b8"));
    EXPECT_EQ(column("IDSTATUSENHA").toString(), QStringLiteral("A"));
    // The replaced password went to the history, with the moment of the change.
    EXPECT_EQ(newestReplaced(), before.toString());
    const QVariant when = column("DTULTATUSENH");
    // Depending on the store the column reads back as a QDateTime or as text, and both are turned
    // into the same numeric time.
    const double at = when.metaType().id() == QMetaType::QDateTime
                          ? datetime::fromQDateTime(when.toDateTime())
                          : datetime::fromStoreText(when.toString());
    // The change time must fall between the moment before the run and now, with a margin of
    // 1/86400 on each side.
    EXPECT_GE(at, start - 1.0 / 86400);
    EXPECT_LE(at, datetime::now() + 1.0 / 86400);
}

// The web digest is MD5 over the Windows-1252 bytes of the password.
TEST_P(CliPasswordTest, WebDigestIsOverTheEightBitForm) {
    // The line arrives as UTF-8; the expected stored form and digest are both made from its
    // Windows-1252 bytes.
    const Outcome r = cli({QStringLiteral("reset"), QStringLiteral("ANA")},
                          QStringLiteral("ÇEdilha2025ç\n").toUtf8());
    ASSERT_EQ(r.status, cli::kOk) << r.err.toStdString();
    EXPECT_EQ(column("CDSENHAOPERWEB").toString(),
              QStringLiteral("e729192041185032c050e59a022da932"));
    // Ç and ç take two bytes each in UTF-8 but one each in Windows-1252, so the stored form is
    // only equal when encrypted over the 8-bit bytes.
    EXPECT_EQ(column("CDSENHOPER").toString(), enc(cp1252::fromUnicode(u"ÇEdilha2025ç")));
}

// A password with a character no terminal types is never set: the operator
// could not type it at the till. The line names the position, never the
// password, and nothing is written.
TEST_P(CliPasswordTest, PasswordsNoTerminalTypesAreRefused) {
    // A snapshot of every operator row, compared at the end to show that no refused reset wrote
    // anything.
    const QList<QVariantList> before = store->rows(QStringLiteral("SELECT * FROM OPERADOR"));
    // The position is 1-based and counts characters, not UTF-8 bytes: in "Ação2025" the ç takes
    // two bytes and is accepted, yet the refused ã is reported at 3.
    const struct {
        const char* password;  // UTF-8
        int position;
    } cases[] = {
        {"Ação2025", 3},  {"Senha@123", 6},   {"Senha!123", 6},
        {"Ábaco2025", 1}, {"Tab\tSenha1", 4}, {"O'Brien1A", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // With and without --any the refusal is the same.
        for (const QStringList& args : {QStringList{QStringLiteral("reset"), QStringLiteral("ANA")},
                                        QStringList{QStringLiteral("reset"), QStringLiteral("ANA"),
                                                    QStringLiteral("--any")}}) {
            const Outcome r = cli(args, QByteArray(c.password) + '\n');
            EXPECT_EQ(r.status, cli::kRefused);
            EXPECT_TRUE(r.err.contains(QStringLiteral("position %1").arg(c.position)))
                << r.err.toStdString();
            // The error line names the position but must not quote the password.
            EXPECT_FALSE(r.err.contains(QString::fromUtf8(c.password))) << r.err.toStdString();
        }
    }
    EXPECT_EQ(store->rows(QStringLiteral("SELECT * FROM OPERADOR")), before);
}

// Block leaves the stored password as it was and only sets the status to I; the reset that follows
// sets it back to A.
TEST_P(CliPasswordTest, BlockAndResetAgain) {
    const QVariant password = column("CDSENHOPER");
    const Outcome b = cli({QStringLiteral("block"), QStringLiteral("ANA")});
    ASSERT_EQ(b.status, cli::kOk) << b.err.toStdString();
    EXPECT_EQ(b.out, QStringLiteral("{\"blocked\":true,\"changed\":true,\"operator\":\"ANA\"}\n"));
    EXPECT_EQ(column("IDSTATUSENHA").toString(), QStringLiteral("I"));
    EXPECT_EQ(column("CDSENHOPER"), password);

    ASSERT_EQ(cli({QStringLiteral("reset"), QStringLiteral("ANA")}, "Nova55EEff\n").status,
              cli::kOk);
    EXPECT_EQ(column("IDSTATUSENHA").toString(), QStringLiteral("A"));
}

// Both tables are snapshotted so each failure below can be shown to leave no trace.
TEST_P(CliPasswordTest, ResetAndBlockErrors) {
    const QList<QVariantList> before =
        store->rows(QStringLiteral("SELECT * FROM OPERADOR")) +
        store->rows(QStringLiteral("SELECT * FROM CONTROLSENHA ORDER BY DTALTSENHA"));
    expectError(cli({QStringLiteral("reset"), QStringLiteral("NINGUEM")}, "x\n"),
                "no operator 'NINGUEM'");
    expectError(cli({QStringLiteral("block"), QStringLiteral("NINGUEM")}), "no operator 'NINGUEM'");
    // No input at all is an error, while the bare newline below is a refusal with its own status.
    expectError(cli({QStringLiteral("reset"), QStringLiteral("ANA")}), "no new password");
    // An empty password is refused, --any or not.
    for (const QStringList& args :
         {QStringList{QStringLiteral("reset"), QStringLiteral("ANA")},
          QStringList{QStringLiteral("reset"), QStringLiteral("ANA"), QStringLiteral("--any")}}) {
        // A bare newline is an empty password: status kRefused rather than kError.
        const Outcome r = cli(args, "\n");
        EXPECT_EQ(r.status, cli::kRefused);
        EXPECT_TRUE(r.err.contains(QStringLiteral("empty password"))) << r.err.toStdString();
    }
    // A store failure comes back as the failure text, and nothing is kept.
    store->exec(QStringLiteral("ALTER TABLE CONTROLSENHA RENAME COLUMN CDSENHALT TO CDSENHALT_X"));
    // With the history column renamed the insert into history fails and its name,
    // acmInsControlSenha, comes back; the operator row must not keep the new password either.
    expectError(cli({QStringLiteral("reset"), QStringLiteral("ANA")}, "Nova55EEff\n"),
                "acmInsControlSenha");
    // The column is renamed back so the snapshot query reads the same columns as the one taken
    // before.
    store->exec(QStringLiteral("ALTER TABLE CONTROLSENHA RENAME COLUMN CDSENHALT_X TO CDSENHALT"));
    EXPECT_EQ(store->rows(QStringLiteral("SELECT * FROM OPERADOR")) +
                  store->rows(QStringLiteral("SELECT * FROM CONTROLSENHA ORDER BY DTALTSENHA")),
              before);
}

// Passwords that have broken other systems: judged, stored and compared
// exactly as typed, through the tool and the service, and the schema is
// what it was.
TEST_P(CliPasswordTest, HostilePasswords) {
    // Picture XXXX has no tags, so 0 capitals, 0 digits and length 4; depth 10 keeps every
    // password of this test within the history.
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXX"), 10.0);
    const QList<QVariantList> schemaBefore = schema();
    std::string longPassword;
    // Pieces Ab1-0, Ab1-1 and so on are appended until the string reaches 10000 characters, then
    // it is cut to exactly 10000.
    for (int i = 0; longPassword.size() < 10000; ++i) longPassword += "Ab1-" + std::to_string(i);
    longPassword.resize(10000);
    const std::vector<std::string> passwords = {
        "O'Brien\"1A",
        "back\\slash\\\\2B",
        "x'; DROP TABLE OPERADOR; --",
        "\"); DELETE FROM CONTROLSENHA; --",
        longPassword,
        "   Lead and trail 4D   ",
        "%s%n{}$1 :P_CDOPERADOR ?",
        "tab\tinside",
    };
    const QStringList check{QStringLiteral("check"), QStringLiteral("ANA")};
    const QStringList reset{QStringLiteral("reset"), QStringLiteral("ANA")};
    for (const std::string& p : passwords) {
        SCOPED_TRACE(p.substr(0, 40));
        const QByteArray line = QByteArray::fromStdString(p) + '\n';
        // Every password is at least 4 characters after trimming, so each is accepted on its first
        // check.
        EXPECT_EQ(cli(check, line).out, QStringLiteral("[\"OK\",0,0,4,0]\n"));
        // What no terminal types is judged, but never set.
        if (service::firstUntypable(p)) {
            EXPECT_EQ(cli(reset, line).status, cli::kRefused);
            continue;
        }
        ASSERT_EQ(cli(reset, line).status, cli::kOk);
        EXPECT_EQ(column("CDSENHOPER").toString(), enc(p));
        EXPECT_EQ(column("CDSENHAOPERWEB").toString(), QString::fromLatin1(host::md5Hex(p)));
        // Replacing p with another password pushes p's stored form into history.
        ASSERT_EQ(cli(reset, "Intervalo00\n").status, cli::kOk);
        EXPECT_EQ(newestReplaced(), enc(p));

        // The same text is a repetition; any other text, however close, is not.
        EXPECT_EQ(cli(check, line).out, QStringLiteral("[\"ERRO_REPETE\",0,0,4,10]\n"));
        // The service is called directly, without the tool's line reading, and must find the same
        // repetition.
        const Variant v = service::getControleSenha(*rdm, "ANA", p);
        EXPECT_EQ(v.asArray().at(0).asString(), "ERRO_REPETE");
        const std::string trimmed(host::Trim(p));
        // One blank more on either side or one character fewer is a different password, so the
        // comparison is exact, not trimmed.
        for (const std::string& other : {p + " ", " " + p, p.substr(0, p.size() - 1)}) {
            EXPECT_EQ(service::getControleSenha(*rdm, "ANA", other).asArray().at(0).asString(),
                      "OK");
        }
        // Only passwords with outer blanks have a distinct trimmed form, and it must not count as
        // a repeat either.
        if (trimmed != p) {
            EXPECT_EQ(service::getControleSenha(*rdm, "ANA", trimmed).asArray().at(0).asString(),
                      "OK");
        }
    }
    // Length is judged on the trimmed password.
    EXPECT_EQ(cli(check, "   ab   \n").out, QStringLiteral("[\"ERRO_TAMANHO\",0,0,4,0]\n"));

    // Values bound by the service itself, stored exactly as given.
    const std::vector<std::string> raw = {"x'); DROP TABLE X;--", "\\'\"\\\\%_;--",
                                          " blanks kept  "};
    // The three strings go to the store without encoding, so each must read back unchanged as the
    // stored form, the web digest and the newest history entry; Variant("") is the success result.
    for (const std::string& value : raw) {
        SCOPED_TRACE(value);
        const double at = datetime::now();
        const QString q = QString::fromLatin1(value);
        ASSERT_EQ(service::setSenhaOperador(*rdm, QStringLiteral("ANA"), q, q, q, at, at),
                  Variant(""));
        EXPECT_EQ(column("CDSENHOPER").toString(), q);
        EXPECT_EQ(column("CDSENHAOPERWEB").toString(), q);
        EXPECT_EQ(newestReplaced(), q);
    }
    // The unchanged schema and the single operator row show that no embedded statement ran.
    EXPECT_EQ(schema(), schemaBefore);
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM OPERADOR")).toInt(), 1);
}

// The real program: standard input, standard output, exit status.
TEST_P(CliPasswordTest, RealProgram) {
    // Starts from the caller's environment and points the program at this test's store and
    // configuration directory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CONTROLESENHA_STORE"), store->url());
    env.insert(QStringLiteral("CONTROLESENHA_CONFIG_DIR"), store->settings().configDir());
    // The messages asserted below are the English ones.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // With closeInput false standard input stays open, so the program must stop after its one line
    // instead of waiting for end of input.
    const auto run = [&](const QStringList& args, const QByteArray& input, bool closeInput) {
        QProcess p;
        p.setProcessEnvironment(env);
        // CS_CONTROLESENHA holds the path of the built program.
        p.start(QStringLiteral(CS_CONTROLESENHA), args);
        EXPECT_TRUE(p.waitForStarted());
        if (!input.isEmpty()) p.write(input);
        if (closeInput) p.closeWriteChannel();
        // Up to 30 seconds, so a program still waiting for input fails the test instead of hanging
        // it.
        EXPECT_TRUE(p.waitForFinished(30000));
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
    };
    Outcome r = run({QStringLiteral("check"), QStringLiteral("ANA")}, "  Branco55EE \r\n", false);
    EXPECT_EQ(r.status, cli::kRefused);
    EXPECT_EQ(r.out, QStringLiteral("[\"ERRO_REPETE\",1,2,8,3]\n"));
    // Input closed without a byte: the program must see end of input and report the missing
    // password.
    r = run({QStringLiteral("check"), QStringLiteral("ANA")}, {}, true);
    expectError(r, "no password on standard input");
    r = run({QStringLiteral("reset"), QStringLiteral("ANA")}, "Nova55EEff\n", true);
    EXPECT_EQ(r.status, cli::kOk) << r.err.toStdString();
    EXPECT_EQ(column("CDSENHOPER").toString(), enc("Nova55EEff"));
    r = run({QStringLiteral("block"), QStringLiteral("ANA")}, {}, true);
    EXPECT_EQ(r.status, cli::kOk) << r.err.toStdString();
    EXPECT_EQ(column("IDSTATUSENHA").toString(), QStringLiteral("I"));
}

// Instantiates every TEST_P of the suite once per store kind, which GetParam() then reports.
CS_BOTH_STORES(CliPasswordTest);

}  // namespace
}  // namespace cs::test
