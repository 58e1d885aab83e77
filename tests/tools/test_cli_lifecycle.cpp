// The tool over the password's lifecycle, on both stores: status, the
// administrator's resets (judged, --any, --generate), the lists, the
// migration of the event kinds; and the real program typed into through a
// pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <utility>

#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "store/DateTime.h"
#include "tests/support/CliRun.h"
#include "tests/support/PtyProgram.h"
#include "tests/support/TestStore.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

// Parses the tool's standard output as one JSON object; text that is not valid JSON, or is JSON
// but not an object, gives an empty object, so a later member lookup fails as a mismatch rather
// than a crash.
QJsonObject object(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Runs once per store kind. Two operators of group 1 share one policy: a 90-day expiry with a
// 5-day warning, which the date helpers below depend on.
class CliLifecycleTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A skipped or failed base setup leaves no usable store, so nothing is added to it.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXXXX[M1][N2]"), 3, 3);
        store->exec(QStringLiteral("UPDATE PARAMSENHA SET NRDIASEXPSEN = 90, NRDIASAVISO = 5"));
        // The store's own clock in days; every date the tests write is derived from it, so each
        // case stays in the same place relative to expiry whatever the current date is.
        now = service::storeNow(*rdm, service::Actor{});
    }
    Result run(const QStringList& args, QString input = {}) {
        return cli(args, store->settings(), std::move(input));
    }
    // The operator's last change so many days (and a minute) before its expiry.
    void expiresIn(const char* code, double days) {
        // Writes the last change as now − 90 + days − one minute, so with the 90-day expiry the
        // password lapses one minute short of `days` from now; for days = 3 the tests expect
        // daysLeft 3.
        store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = ? WHERE CDOPERADOR = ?"),
                    {datetime::toStoreText(now - 90 + days - 1.0 / 1440), QLatin1String(code)});
    }
    // The column name is spliced into the SQL and the operator code is bound as a parameter; the
    // value comes back as text, empty when the column is NULL.
    QString column(const char* name, const char* code = "ANA") {
        return store
            ->scalar(QStringLiteral("SELECT ") + QLatin1String(name) +
                         QStringLiteral(" FROM OPERADOR WHERE CDOPERADOR = ?"),
                     {QLatin1String(code)})
            .toString();
    }
    // Details of the reset events in the order they were written; a NULL detail becomes an empty
    // string, which compares equal to QString().
    QStringList resetDetails() {
        QStringList out;
        for (const QVariantList& r : store->rows(QStringLiteral(
                 "SELECT DSDETALHE FROM EVENTOSENHA WHERE TPEVENTO = 'reset' ORDER BY NREVENTO"))) {
            out << r[0].toString();
        }
        return out;
    }

    double now = 0;
};

// One object, its members in the order given; null where a figure is unset.
TEST_P(CliLifecycleTest, StatusPrintsOneObject) {
    // Three days to expiry, inside the 5-day warning, gives "expiring". The failed change (wrong
    // current password, then empty lines) uses one attempt, so 3 − 1 leaves attemptsLeft 2.
    expiresIn("ANA", 3);
    (void)run({u"change"_qs, u"ANA"_qs}, u"errada\n\n\n"_qs);
    Result r = run({u"status"_qs, u"ANA"_qs});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              u"{\"operator\":\"ANA\",\"state\":\"expiring\",\"daysLeft\":3,"
              u"\"attemptsLeft\":2}\n"_qs);
    // With no expiry and an error limit of 0, both figures print as null and the state is "valid".
    store->exec(QStringLiteral("UPDATE PARAMSENHA SET NRDIASEXPSEN = NULL, NRERROSENHA = 0"));
    EXPECT_EQ(run({u"status"_qs, u"ANA"_qs}).out,
              u"{\"operator\":\"ANA\",\"state\":\"valid\",\"daysLeft\":null,"
              u"\"attemptsLeft\":null}\n"_qs);

    // An unknown operator is an error, not a refusal: nothing goes to standard output and one
    // line, prefixed with the program's name, goes to standard error.
    r = run({u"status"_qs, u"NINGUEM"_qs});
    EXPECT_EQ(r.status, cli::kError);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, u"controlesenha: there is no operator 'NINGUEM'\n"_qs);
}

// A reset judges the new password against the picture; --any sets one
// outside it and says so in the trail; a refused one writes nothing.
TEST_P(CliLifecycleTest, ResetJudgesThePicture) {
    struct Case {
        const char* password;
        bool any;
        int status;
        const char* says;  // on standard error
    };
    // Cases run in order against the same operator. An empty `says` matches any standard error,
    // because contains("") is true.
    const Case cases[] = {
        {"Nova55EE", false, cli::kOk, ""},
        {"Nv5", false, cli::kRefused, "at least 8 characters"},
        {"novasenha55", false, cli::kRefused, "at least 1 capital(s) and 2 digit(s)"},
        {"Nv5", true, cli::kOk, ""},
        {"novasenha55", true, cli::kOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + (c.any ? " --any" : ""));
        // The stored digest before each run shows whether that run wrote: it must change exactly
        // when the status is kOk, and standard output is empty exactly when it does not.
        const QString before = column("CDSENHOPER");
        QStringList args{u"reset"_qs, u"ANA"_qs};
        if (c.any) args << u"--any"_qs;
        const Result r = run(args, QLatin1String(c.password) + u'\n');
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        const bool stored = c.status == cli::kOk;
        EXPECT_EQ(column("CDSENHOPER") != before, stored);
        EXPECT_EQ(r.out.isEmpty(), !stored);
    }
    // Only the three stored resets leave events. The judged one has no detail, and each --any
    // reset names the first rule it breaks; the two refused resets leave nothing.
    EXPECT_EQ(resetDetails(), (QStringList{QString(), u"outside the picture: length"_qs,
                                           u"outside the picture: composition"_qs}));
    // The two flags together are a usage error (kError), not a refusal of a password.
    const Result both = run({u"reset"_qs, u"ANA"_qs, u"--generate"_qs, u"--any"_qs});
    EXPECT_EQ(both.status, cli::kError);
    EXPECT_TRUE(both.err.contains(u"does not go with it"_qs));
}

// --generate: a password that meets the picture, printed once, stored as a
// reset stores it; the operator must change it, and can.
TEST_P(CliLifecycleTest, GeneratedPasswordMustBeChanged) {
    // The test's own encoder checks the printed password against the digest actually stored.
    const host::Criptografa crypto = testCrypto();
    QStringList seen;
    // Five generated resets must give five different passwords. Each must be stored, pass the
    // policy, and leave ANA in "must-change".
    for (int i = 0; i < 5; ++i) {
        const Result r = run({u"reset"_qs, u"ANA"_qs, u"--generate"_qs});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonObject o = object(r.out);
        EXPECT_EQ(o.value(u"operator"_qs), QJsonValue(u"ANA"_qs));
        const QString password = o.value(u"password"_qs).toString();
        EXPECT_FALSE(seen.contains(password));
        seen << password;
        // Judged by the verdict as a new password of another operator.
        EXPECT_EQ(service::judgePassword(*rdm, "BIA", password.toStdString()).status,
                  service::VerdictStatus::Accepted)
            << password.toStdString();
        EXPECT_TRUE(crypto.SenhaOK(password.toStdString(), column("CDSENHOPER").toStdString()));
        EXPECT_EQ(object(run({u"status"_qs, u"ANA"_qs}).out).value(u"state"_qs),
                  QJsonValue(u"must-change"_qs));
    }
    EXPECT_EQ(resetDetails(), QStringList(5, u"generated"_qs));
    // Never in the trail.
    for (const QString& p : seen) {
        // The same pattern, '%password%', is bound to all three placeholders, so the password must
        // not appear in the detail, terminal or OS-user column of any event.
        EXPECT_EQ(store
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA WHERE DSDETALHE "
                                              "LIKE ? OR NMTERMINAL LIKE ? OR NMUSUARIOSO LIKE ?"),
                               QVariantList(3, QVariant(u'%' + p + u'%')))
                      .toInt(),
                  0);
    }
    // The last generated password is still the current one, so a change from it succeeds and
    // clears "must-change".
    const Result changed =
        run({u"change"_qs, u"ANA"_qs}, seen.last() + u"\nPropria55X\nPropria55X\n"_qs);
    EXPECT_EQ(changed.status, 0) << changed.out.toStdString() << changed.err.toStdString();
    EXPECT_EQ(object(run({u"status"_qs, u"ANA"_qs}).out).value(u"state"_qs),
              QJsonValue(u"valid"_qs));
}

TEST_P(CliLifecycleTest, BlockedAndExpiringLists) {
    // ANA lapses within 2 days, inside the 5-day warning. BIA lapses in 40 days and is then
    // blocked, so each list has one distinct member.
    expiresIn("ANA", 2);
    expiresIn("BIA", 40);
    (void)run({u"block"_qs, u"BIA"_qs});
    // Each list command must succeed; its JSON carries a "rows" array whose rows hold the code at
    // index 0, the state at 2 and the days left at 3.
    const auto rows = [&](const QStringList& args) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return object(r.out).value(u"rows"_qs).toArray();
    };
    const QJsonArray blocked = rows({u"blocked"_qs});
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked.at(0).toArray().at(0), QJsonValue(u"BIA"_qs));
    EXPECT_EQ(blocked.at(0).toArray().at(2), QJsonValue(u"blocked"_qs));
    EXPECT_EQ(blocked.at(0).toArray().at(3), QJsonValue(40));

    const QJsonArray expiring = rows({u"expiring"_qs});
    ASSERT_EQ(expiring.size(), 1);
    EXPECT_EQ(expiring.at(0).toArray().at(2), QJsonValue(u"expiring"_qs));
    EXPECT_EQ(expiring.at(0).toArray().at(3), QJsonValue(2));
    // With --within 1 ANA's 2 days fall outside. With --within 40 both operators count, the
    // blocked BIA included.
    EXPECT_EQ(rows({u"expiring"_qs, u"--within"_qs, u"1"_qs}).size(), 0);
    EXPECT_EQ(rows({u"expiring"_qs, u"--within"_qs, u"40"_qs}).size(), 2);
}

// The policy's lifecycle columns, and the event that says what changed.
TEST_P(CliLifecycleTest, PolicySetsTheLifecycle) {
    // Only the expiry, warning and idle columns are given; the other values in the returned row
    // are the ones setPolicy wrote in SetUp.
    const Result r = run({u"policy"_qs, u"set"_qs, u"--expiry-days"_qs, u"30"_qs, u"--warn-days"_qs,
                          u"7"_qs, u"--idle-minutes"_qs, u"0"_qs});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(object(r.out).value(u"rows"_qs).toArray().at(0).toArray(),
              (QJsonArray{30, 7, 3, u"XXXXXXXX[M1][N2]"_qs, 3, 0, u"S"_qs}));
    // The policy-changed event's detail names each column that was set, with its new value, in a
    // fixed order.
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT DSDETALHE FROM EVENTOSENHA")).toString(),
              u"NRDIASEXPSEN=30 NRDIASAVISO=7 QTMINSISINA=0"_qs);
}

// A store whose trail was made before the newest kinds of event: init lets
// it take them, keeps its rows and their numbers, and stays append-only.
TEST_P(CliLifecycleTest, InitWidensTheEventKindsOfAnEarlierStore) {
    (void)run({u"block"_qs, u"ANA"_qs});
    (void)run({u"unblock"_qs, u"ANA"_qs});
    // The event kinds of the earlier store; 'idle-closed' and 'operator-disabled' are missing, and
    // the test later writes both.
    const char* const earlier =
        "'changed', 'refused', 'wrong-password', 'warned', 'blocked', 'reset', 'unblocked', "
        "'policy-changed'";
    // SQLite cannot alter a CHECK constraint in place, so the table is rebuilt with the narrower
    // list. PostgreSQL swaps the constraint instead.
    if (onSqlite(GetParam())) {
        store->exec(u"ALTER TABLE EVENTOSENHA RENAME TO EVENTOSENHA_ANTES"_qs);
        store->exec(QStringLiteral(
                        "CREATE TABLE EVENTOSENHA (NREVENTO INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "CDOPERADOR TEXT COLLATE RTRIM CHECK (length(rtrim(CDOPERADOR)) <= 12), "
                        "DTEVENTO TEXT NOT NULL, TPEVENTO TEXT NOT NULL CHECK (TPEVENTO IN (%1)), "
                        "NMTERMINAL TEXT CHECK (length(NMTERMINAL) <= 64), NMUSUARIOSO TEXT CHECK "
                        "(length(NMUSUARIOSO) <= 64), DSDETALHE TEXT CHECK (length(DSDETALHE) <= "
                        "100))")
                        .arg(QLatin1String(earlier)));
        // Copying every column keeps each row's NREVENTO, which the trail comparison after init
        // relies on.
        store->exec(u"INSERT INTO EVENTOSENHA SELECT * FROM EVENTOSENHA_ANTES"_qs);
        // Dropping the renamed table also drops the indexes that went with it, so the rebuilt
        // table lacks EVENTOSENHA_TROCA and EVENTOSENHA_OPERADOR_TIPO.
        store->exec(u"DROP TABLE EVENTOSENHA_ANTES"_qs);
        store->exec(u"DROP INDEX OPERADOR_ALTERACAO"_qs);
    } else {
        // On PostgreSQL the table stays, so its event-kind constraint and two indexes are removed
        // by hand to match the earlier store.
        store->exec(u"ALTER TABLE EVENTOSENHA DROP CONSTRAINT EVENTOSENHA_TIPO"_qs);
        store->exec(QStringLiteral("ALTER TABLE EVENTOSENHA ADD CONSTRAINT "
                                   "eventosenha_tpevento_check CHECK (TPEVENTO IN (%1))")
                        .arg(QLatin1String(earlier)));
        store->exec(u"DROP INDEX OPERADOR_ALTERACAO"_qs);
        store->exec(u"DROP INDEX EVENTOSENHA_TROCA"_qs);
    }
    // Nor had it the table of disabled operators.
    store->exec(u"DROP TABLE OPERDESATIVADO"_qs);
    const auto trail = [&] {
        return store->rows(u"SELECT NREVENTO, TPEVENTO FROM EVENTOSENHA ORDER BY NREVENTO"_qs);
    };
    // The block and the unblock above are the trail's only rows.
    const QList<QVariantList> before = trail();
    ASSERT_EQ(before.size(), 2);
    // Before init the narrower CHECK refuses the 'idle-closed' kind, and the service reports it as
    // a Failure.
    EXPECT_THROW(service::recordIdleClose(*rdm, "ANA", service::Actor{}), service::Failure);

    Result r = run({u"init"_qs});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(object(r.out).value(u"schema"_qs), QJsonValue(u"updated"_qs));
    // init must neither drop, renumber nor rewrite the rows it finds.
    EXPECT_EQ(trail(), before);
    service::recordIdleClose(*rdm, "ANA", service::Actor{});
    const QList<QVariantList> after = trail();
    ASSERT_EQ(after.size(), 3);
    // New events are numbered after the kept ones, not reusing their numbers.
    EXPECT_GT(after[2][0].toLongLong(), before[1][0].toLongLong());
    EXPECT_EQ(after[2][1].toString(), u"idle-closed"_qs);
    // After init the trail again refuses deletion, and refuses kinds outside its list.
    EXPECT_THROW(store->exec(u"DELETE FROM EVENTOSENHA"_qs), std::runtime_error);
    EXPECT_THROW(store->exec(u"INSERT INTO EVENTOSENHA (DTEVENTO, TPEVENTO) VALUES "
                             u"('2024-01-01 00:00:00.000', 'other')"_qs),
                 std::runtime_error);
    // PostgreSQL folds unquoted identifiers to lower case, so its catalogue is searched with
    // lower-case names; all three indexes must exist again.
    const QString indexes =
        onSqlite(GetParam())
            ? u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
              u"('OPERADOR_ALTERACAO', 'EVENTOSENHA_OPERADOR_TIPO', 'EVENTOSENHA_TROCA')"_qs
            : u"SELECT COUNT(*) FROM pg_indexes WHERE indexname IN ('operador_alteracao', "
              u"'eventosenha_operador_tipo', 'eventosenha_troca')"_qs;
    EXPECT_EQ(store->scalar(indexes).toInt(), 3);

    // A second init finds everything in place, reports "present", and leaves the trail untouched.
    r = run({u"init"_qs});
    EXPECT_EQ(object(r.out).value(u"schema"_qs), QJsonValue(u"present"_qs));
    EXPECT_EQ(trail(), after);
    // The administrator's acts on operators are recorded there now.
    ASSERT_EQ(run({u"operator"_qs, u"disable"_qs, u"ANA"_qs}).status, 0);
    EXPECT_EQ(trail().back()[1].toString(), u"operator-disabled"_qs);
}

CS_BOTH_STORES(CliLifecycleTest);

// ---- the real program at a terminal ----

class CliTerminalTest : public ::testing::Test {
protected:
    // Not parameterised: the real program always runs against a SQLite test store.
    void SetUp() override {
        store = std::make_unique<TestStore>(StoreKind::Sqlite);
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
    }
    // The variables handed to the child point it at this test's store and configuration. LANG
    // picks the language and PATH is kept minimal.
    QStringList environment(const char* lang) const {
        return {u"CONTROLESENHA_STORE="_qs + store->url(),
                u"CONTROLESENHA_CONFIG_DIR="_qs + store->settings().configDir(),
                u"LANG="_qs + QLatin1String(lang), u"PATH=/usr/bin:/bin"_qs};
    }
    // ANA's stored digest, read before and after each run to see whether the run wrote.
    QString password() {
        return store->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs)
            .toString();
    }
    std::unique_ptr<TestStore> store;
};

// Each password after its prompt, in the locale's language (Portuguese
// unless it is English), never echoed; reset asks twice and stores nothing
// when the two differ. At a terminal the results are sentences for people.
TEST_F(CliTerminalTest, PromptsWithoutEcho) {
    struct Case {
        const char* lang;
        QStringList args;
        std::vector<std::pair<const char*, const char*>> dialogue;  // prompt, typed
        int status;
        const char* output;  // on the terminal after the last line typed
    };
    // The cases depend on their order: the fourth resets ANA to Segredo77, and the fifth changes
    // from that password. The "C" locale gets Portuguese prompts.
    const std::vector<Case> cases = {
        {"pt_BR.UTF-8",
         {u"check"_qs, u"ANA"_qs},
         {{"Senha: ", "Curta1"}},
         0,
         "Senha aceita pela pol\u00edtica."},
        {"en_US.UTF-8",
         {u"check"_qs, u"ANA"_qs},
         {{"Password: ", "Curta1"}},
         0,
         "Password accepted by the policy."},
        {"C",
         {u"reset"_qs, u"ANA"_qs},
         {{"Nova senha: ", "Segredo77"}, {"Repita a nova senha: ", "Segredo78"}},
         2,
         "as duas novas senhas diferem"},
        {"en_US.UTF-8",
         {u"reset"_qs, u"ANA"_qs},
         {{"New password: ", "Segredo77"}, {"Retype the new password: ", "Segredo77"}},
         0,
         "Password of ANA reset"},
        {"pt_BR.UTF-8",
         {u"change"_qs, u"ANA"_qs},
         {{"Senha atual: ", "Segredo77"},
          {"Nova senha: ", "Outro88X"},
          {"Confirme a nova senha: ", "Outro88X"}},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + " " + c.lang);
        const QString before = password();
        Terminal t(c.args, environment(c.lang));
        for (const auto& [prompt, typed] : c.dialogue) {
            // Each line is typed only after its prompt is on screen. A missing prompt stops the
            // test and prints what the terminal showed.
            ASSERT_TRUE(t.waitFor(QString::fromUtf8(prompt))) << t.screen().toStdString();
            t.type(QByteArray(typed) + '\n');
        }
        EXPECT_EQ(t.finish(), c.status) << t.screen().toStdString();
        EXPECT_TRUE(t.screen().contains(QString::fromUtf8(c.output))) << t.screen().toStdString();
        // No typed text may appear anywhere on the screen, so none of it was echoed.
        for (const auto& [prompt, typed] : c.dialogue) {
            EXPECT_FALSE(t.screen().contains(QLatin1String(typed))) << t.screen().toStdString();
        }
        // Only a successful reset or change may alter the digest. check never writes, and
        // mismatched reset entries write nothing.
        EXPECT_EQ(password() != before, c.status == 0 && c.args.front() != u"check"_qs);
    }
}

// How often a memory image holds the bytes.
[[maybe_unused]] int occurrences(const QByteArray& image, const QByteArray& bytes) {
    // The next search starts one byte after the last match, so overlapping occurrences are each
    // counted.
    int n = 0;
    for (qsizetype at = image.indexOf(bytes); at >= 0; at = image.indexOf(bytes, at + 1)) ++n;
    return n;
}

// A password typed at the prompt is held once, in its 8-bit form: a core of
// the tool taken while it asks for the password again holds no second copy,
// neither 8-bit nor UTF-8 nor UTF-16, in use or in freed memory.
TEST_F(CliTerminalTest, TypedPasswordIsHeldOnce) {
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the process image holds the sanitizer's allocations, so the byte
    // counts would not describe the tool.
    GTEST_SKIP() << "a sanitized process's memory image is the sanitizer's shadow, not ours";
#else
    if (QStandardPaths::findExecutable(u"gcore"_qs).isEmpty()) GTEST_SKIP() << "no gcore (gdb)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Ç is one byte in Latin-1 and two in UTF-8, so the 8-bit, UTF-8 and UTF-16 forms are three
    // different byte strings.
    const QString typed = QStringLiteral("Segredo\u00C7edilha7Q");  // Ç: two bytes in UTF-8
    Terminal t({u"reset"_qs, u"ANA"_qs}, environment("pt_BR.UTF-8"));
    ASSERT_TRUE(t.waitFor(u"Nova senha: "_qs)) << t.screen().toStdString();
    t.type(typed.toUtf8() + '\n');
    // The core is taken while the program waits at the second prompt, with the first entry read
    // and still needed for comparison.
    ASSERT_TRUE(t.waitFor(u"Repita a nova senha: "_qs)) << t.screen().toStdString();

    const QString prefix = dir.filePath(u"core"_qs);
    QProcess gcore;
    // gcore writes the image to prefix.pid; two minutes are allowed for large images.
    gcore.start(u"gcore"_qs, {u"-o"_qs, prefix, QString::number(t.pid())});
    ASSERT_TRUE(gcore.waitForFinished(120000));
    QFile core(prefix + u'.' + QString::number(t.pid()));
    ASSERT_TRUE(core.open(QIODevice::ReadOnly)) << gcore.readAllStandardError().toStdString();
    const QByteArray image = core.readAll();
    // The second entry matches the first, so the reset completes and the program exits with 0.
    t.type(typed.toUtf8() + '\n');
    EXPECT_EQ(t.finish(), 0) << t.screen().toStdString();

    // The literal is split because a hex escape takes every following hex digit: "\xC7edilha"
    // would read \xC7ed as one escape.
    const QByteArray eightBit = QByteArrayLiteral(
        "Segredo\xC7"
        "edilha7Q");
    // The QString's UTF-16 code units, in the host's byte order, as they would sit in memory.
    const QByteArray utf16(reinterpret_cast<const char*>(typed.utf16()), typed.size() * 2);
    EXPECT_LE(occurrences(image, eightBit), 1);
    EXPECT_EQ(occurrences(image, typed.toUtf8()), 0);
    EXPECT_EQ(occurrences(image, utf16), 0);
#endif
}

// Interrupted at a prompt: the terminal echoes again.
TEST_F(CliTerminalTest, EchoComesBackWhenInterrupted) {
    // Typed Ctrl+C reaches the program as SIGINT only through the terminal's line discipline,
    // which is why a pseudo-terminal is used.
    Terminal t({u"check"_qs, u"ANA"_qs}, environment("C"));
    ASSERT_TRUE(t.waitFor(u"Senha: "_qs));
    EXPECT_FALSE(t.echoes());
    t.type("\x03");  // Ctrl+C: SIGINT from the terminal
    EXPECT_EQ(t.finish(), 128) << "ended by the signal";
    EXPECT_TRUE(t.echoes());
}

}  // namespace
}  // namespace cs::test
