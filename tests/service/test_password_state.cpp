// The password state kept in the store, on both stores: the guarded change,
// the tally of wrong current passwords, blocks, the event trail, the store's
// clock and the site key's fingerprint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <functional>

#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/Srv_rev00015.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "tests/service/QtPrint.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::Actor;
using service::ChangeResult;
using CheckResult = service::CurrentPasswordCheck::Result;

// Maps each byte of the string to one character, so encodings and digests built as std::string can
// be compared with the text columns read back from the store.
QString latin(const std::string& s) {
    return QString::fromLatin1(s);
}

// A test terminal: a fixed name and user, and a clock an hour behind the
// machine's, as shop-floor terminals often are.
Actor terminal() {
    Actor a;
    a.terminal = "caixa-07";
    a.osUser = "gerente";
    // The clock answers in days, so 1.0 / 24 is one hour;
    // ChangeRecordsWhatItReplacedAtTheStoresMoment relies on this offset to tell the store's clock
    // from the terminal's.
    a.clock = [] { return datetime::now() - 1.0 / 24; };
    return a;
}

// What a trail row says, but its moment.
struct Event {
    QString kind, code, terminal, user, detail;
    // The defaulted comparison checks all five fields, so an expected row must match kind, code,
    // terminal, user and detail exactly; the row's moment is never read, so expectations need no
    // time.
    bool operator==(const Event&) const = default;
};
// Lets gtest print mismatched event lists readably when EXPECT_EQ on events() fails.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.kind.toStdString() << " " << e.code.toStdString() << " "
              << e.terminal.toStdString() << " " << e.user.toStdString() << " "
              << e.detail.toStdString() << "}";
}

// ANA in a group with control on, BIA in no group; limit 3, depth 3.
class PasswordStateTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // When the base fixture skipped or failed to open the store, adding rows would only pile
        // further failures on top, so setup stops here.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 0);
        // The fourth argument is the wrong-password limit (LimitsThatNeverBlock varies it alone)
        // and the third the depth; both are 3 here, which the expected warn and block steps below
        // depend on.
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
    }

    // Judges a typed current password through the shared data module for the given operator, with
    // no window, as this fixture's terminal.
    service::CurrentPasswordCheck check(const std::string& typed, const std::string& code = "ANA") {
        return service::checkCurrentPassword(*rdm, code, typed, actor);
    }
    ChangeResult change(const std::string& current, const std::string& fresh,
                        service::TrdmControleSenha* on = nullptr) {
        // Passing a second data module lets a test act as another terminal on the same store; by
        // default the fixture's own module makes the change.
        return service::changePassword(on != nullptr ? *on : *rdm, "ANA", current, fresh, actor);
    }
    // Reads the stored count of wrong current passwords for ANA, the count that
    // CurrentPasswordCheck::attempts reports after a wrong one.
    int tally() { return service::wrongAttemptTally(*rdm, "ANA"); }

    // The column name is spliced into the SQL while the operator code is bound, so only literal
    // column names from the tests may be passed.
    QString column(const char* name, const QString& code = QStringLiteral("ANA")) {
        return store
            ->scalar(QStringLiteral("SELECT ") + QLatin1String(name) +
                         QStringLiteral(" FROM OPERADOR WHERE CDOPERADOR = ?"),
                     {code})
            .toString();
    }
    // Returns the replaced passwords as stored, oldest change first, because the rows are ordered
    // by their change moment.
    QStringList history(const QString& code = QStringLiteral("ANA")) {
        QStringList out;
        for (const QVariantList& r : store->rows(
                 QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA WHERE CDOPERADOR = ? ORDER BY "
                                "DTALTSENHA"),
                 {code})) {
            out << r[0].toString();
        }
        return out;
    }
    // Rows come back in insertion order (NREVENTO), which lets the event tests check both the
    // order and the absence of extra rows.
    std::vector<Event> events() {
        std::vector<Event> out;
        for (const QVariantList& r : store->rows(
                 QStringLiteral("SELECT TPEVENTO, CDOPERADOR, NMTERMINAL, NMUSUARIOSO, DSDETALHE "
                                "FROM EVENTOSENHA ORDER BY NREVENTO"))) {
            // The operator code is trimmed so that a value the store returns padded still equals
            // "ANA", and a null code from a policy row reads as empty.
            out.push_back({r[0].toString(), r[1].toString().trimmed(), r[2].toString(),
                           r[3].toString(), r[4].toString()});
        }
        return out;
    }
    // Every row of the tables the password state writes.
    QStringList snapshot() { return store->snapshot({"OPERADOR", "CONTROLSENHA", "EVENTOSENHA"}); }
    // Settings of a terminal of this store holding another site key.
    host::HostSettings otherTerminal(QTemporaryDir& dir) {
        // Builds a terminal directory whose config holds its own 64-byte site key but whose
        // settings point at this fixture's store, so the store's recorded fingerprint belongs to a
        // different key.
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        QFile key(dir.filePath(QStringLiteral("config/site.key")));
        EXPECT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(64, 'a'));
        key.close();
        // The key file is left readable and writable by its owner only.
        key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return host::HostSettings::at(dir.filePath(QStringLiteral("config")), dir.path())
            .withStore(store->url());
    }

    // Every service call in the fixture uses this one actor, so each expected event row carries
    // "caixa-07" and "gerente".
    Actor actor = terminal();
};

// Wrong current passwords are counted in the store and warn, then block, at
// the policy's limit; a blocked operator is not judged nor counted any more.
TEST_P(PasswordStateTest, WrongPasswordsWarnThenBlockAtTheLimit) {
    // Each step gives a typed password and the check's expected result, reported attempts, and
    // warned and blocked flags.
    struct Step {
        const char* typed;
        CheckResult result;
        int attempts;
        bool warned, blocked;
    };
    // Traced with limit 3: two wrongs give attempts 1 then 2, and the second warns one short of
    // the limit; a right password reports 0 but leaves the tally at 2, so the next wrong makes it
    // 3 and blocks; once blocked, both right and wrong report Blocked with 0 attempts.
    const Step steps[] = {
        {"Senha123", CheckResult::Right, 0, false, false},
        {"errada1", CheckResult::Wrong, 1, false, false},
        {"senha123", CheckResult::Wrong, 2, true, false},
        {"Senha123", CheckResult::Right, 0, false, false},
        {"errada3", CheckResult::Wrong, 3, false, true},
        {"Senha123", CheckResult::Blocked, 0, false, false},
        {"errada4", CheckResult::Blocked, 0, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        const service::CurrentPasswordCheck c = check(s.typed);
        EXPECT_EQ(c.result, s.result);
        EXPECT_EQ(c.attempts, s.attempts);
        EXPECT_EQ(c.warned, s.warned);
        EXPECT_EQ(c.blocked, s.blocked);
    }
    // The tally is still 3 after two more checks, so checks made while blocked wrote nothing.
    EXPECT_EQ(tally(), 3) << "nothing counted once blocked";
    EXPECT_EQ(column("IDSTATUSENHA"), QStringLiteral("I"));
    // An unknown operator code is judged NoOperator rather than Wrong.
    EXPECT_EQ(check("errada", "NINGUEM").result, CheckResult::NoOperator);
}

// Limits that never block, from a policy row that may be odd.
TEST_P(PasswordStateTest, LimitsThatNeverBlock) {
    // Zero, negative, fractional, null and infinite limits are each expected to let four wrong
    // passwords pass with neither a warning nor a block.
    for (const QVariant& limit : {QVariant(0), QVariant(-1), QVariant(2.5), QVariant(),
                                  QVariant(std::numeric_limits<double>::infinity())}) {
        SCOPED_TRACE(limit.toString().toStdString());
        // An empty pattern string is passed here, and only the limit varies from one pass to the
        // next.
        store->setPolicy(QStringLiteral("S"), QString(), 3, limit);
        for (int i = 0; i < 4; ++i) {
            const service::CurrentPasswordCheck c = check("errada");
            EXPECT_EQ(c.result, CheckResult::Wrong);
            EXPECT_FALSE(c.warned || c.blocked);
        }
        // The unblock is expected to succeed even though nothing was blocked, and it zeroes the
        // tally so each limit starts from no wrong attempts.
        ASSERT_TRUE(service::unblockOperator(*rdm, "ANA", actor));
    }
    // After every odd limit the status column still holds the value it had before any block.
    EXPECT_EQ(column("IDSTATUSENHA"), QStringLiteral("A"));
}

// The tally counts since the operator's last change, reset or unblock.
TEST_P(PasswordStateTest, TallyStartsAnewAtChangeResetAndUnblock) {
    // A limit of 10 keeps ANA from being blocked by the wrongs below, so only the change, unblock
    // and reset move the tally.
    store->setPolicy(QStringLiteral("S"), QString(), 3, 10);
    struct Step {
        const char* what;
        std::function<void()> act;
        int tally;
    };
    // Traced: two wrongs give 2, the change gives 0, a wrong gives 1, an administrator's block
    // keeps 1, the unblock gives 0, a wrong gives 1, the reset gives 0.
    const std::vector<Step> steps = {
        {"two wrong", [&] { (void)check("a"), (void)check("b"); }, 2},
        {"changed", [&] { EXPECT_EQ(change("Senha123", "Nova1111"), ChangeResult::Changed); }, 0},
        {"wrong", [&] { (void)check("c"); }, 1},
        {"administrator's block", [&] { EXPECT_TRUE(service::blockOperator(*rdm, "ANA", actor)); },
         1},
        {"unblocked", [&] { EXPECT_TRUE(service::unblockOperator(*rdm, "ANA", actor)); }, 0},
        {"wrong", [&] { (void)check("d"); }, 1},
        {"reset", [&] { EXPECT_TRUE(service::resetPassword(*rdm, "ANA", "Reset2222", actor)); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(tally(), s.tally);
    }
    // The reset's password is current afterwards, so checking it is Right.
    EXPECT_EQ(check("Reset2222").result, CheckResult::Right);
}

// Another terminal's change gets in between this one's check and its change:
// this change writes nothing, is not counted, and says it lost.
TEST_P(PasswordStateTest, ChangeThatLostARaceWritesNothing) {
    // A second data module on the same store stands for another terminal.
    const std::unique_ptr<service::TrdmControleSenha> other = store->dataModule();
    EXPECT_EQ(check("Senha123").result, CheckResult::Right);
    // The other terminal changes ANA from Senha123 to Outra111 after this one's check found
    // Senha123 right.
    EXPECT_EQ(change("Senha123", "Outra111", other.get()), ChangeResult::Changed);
    const QStringList before = snapshot();
    // This terminal still believes Senha123 is current; the change must report LostRace and leave
    // OPERADOR, CONTROLSENHA and EVENTOSENHA unchanged, with no wrong attempt counted.
    EXPECT_EQ(change("Senha123", "Minha222"), ChangeResult::LostRace);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(tally(), 0);
    // Only the other terminal's change is in the history, holding Senha123 in its CriptoPlus form.
    EXPECT_EQ(history(), QStringList{latin(testCrypto().CriptoPlus("Senha123"))});
}

// The history keeps the password the change replaced as the store held it
// (here in the legacy encoding), whatever the caller believed; the moments
// come from the store's clock on a server, from the terminal's on SQLite.
// The password current when the form opened, or one current since, that
// another terminal's change replaced is a lost race: nothing recorded or
// counted. A password that was not current within the window is a guess.
TEST_P(PasswordStateTest, TheWindowTellsALostRaceFromAGuess) {
    // Each case sets the changes made before and after the window opens, the typed password,
    // whether the window is passed to the check, and the expected result and tally.
    struct Case {
        const char* name;
        std::vector<std::string> changedBefore;  // the operator's changes before the form opened
        std::vector<std::string> changedAfter;   // and after, from another terminal
        std::string typed;
        bool window;
        CheckResult result;
        int tally;
    };
    const Case cases[] = {
        {"opening password, replaced since",
         {},
         {"Nova1234"},
         "Senha123",
         true,
         CheckResult::LostRace,
         0},
        {"password current in between",
         {},
         {"Nova1234", "Outra123"},
         "Nova1234",
         true,
         CheckResult::LostRace,
         0},
        {"replaced before the form opened",
         {"Nova1234"},
         {"Outra123"},
         "Senha123",
         true,
         CheckResult::Wrong,
         1},
        {"a guess, nothing replaced", {}, {}, "Chute123", true, CheckResult::Wrong, 1},
        {"a guess, replaced since", {}, {"Nova1234"}, "Chute123", true, CheckResult::Wrong, 1},
        {"no window: every mismatch counts",
         {},
         {"Nova1234"},
         "Senha123",
         false,
         CheckResult::Wrong,
         1},
        {"the password of now", {}, {"Nova1234"}, "Nova1234", true, CheckResult::Right, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh operator, JAN1 to JAN7, all starting from Senha123, so tallies
        // and histories of earlier cases cannot leak into later ones.
        const std::string code = "JAN" + std::to_string(++n);
        store->addOperator(latin(code), QStringLiteral("Jan"), "Senha123", 1);
        std::string current = "Senha123";
        // Changes the case's operator from the password believed current and records the new one
        // as current for the next change.
        const auto changeTo = [&](const std::string& fresh) {
            ASSERT_EQ(service::changePassword(*rdm, code, current, fresh, actor),
                      ChangeResult::Changed);
            current = fresh;
        };
        for (const std::string& p : c.changedBefore) changeTo(p);
        // The window is opened after the "before" changes and before the "after" ones, marking the
        // moment the form opened.
        const std::optional<service::PasswordWindow> window =
            service::openPasswordWindow(*rdm, code);
        ASSERT_TRUE(window);
        for (const std::string& p : c.changedAfter) changeTo(p);
        const service::CurrentPasswordCheck got = service::checkCurrentPassword(
            *rdm, code, c.typed, actor, c.window ? window : std::nullopt);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(service::wrongAttemptTally(*rdm, code), c.tally);
    }
    // No window can be opened for an unknown operator.
    EXPECT_FALSE(service::openPasswordWindow(*rdm, "NINGUEM"));
}

TEST_P(PasswordStateTest, ChangeRecordsWhatItReplacedAtTheStoresMoment) {
    // The stored password is first rewritten in the legacy encoding, so the history must keep that
    // exact text rather than the CriptoPlus form the caller would produce.
    const QString legacy = latin(testCrypto().Cripto("Senha123", host::Criptografa::kLegacyKey));
    // With no WHERE clause this rewrites every operator's password, not only ANA's.
    store->exec(QStringLiteral("UPDATE OPERADOR SET CDSENHOPER = ?"), {legacy});
    const double before = datetime::now();
    ASSERT_EQ(change("Senha123", "Nova1111"), ChangeResult::Changed);
    EXPECT_EQ(history(), QStringList{legacy});
    EXPECT_EQ(column("CDSENHOPER"), latin(testCrypto().CriptoPlus("Nova1111")));
    // The change stores both the CriptoPlus encoding and the MD5 hex digest of the new password.
    EXPECT_EQ(column("CDSENHAOPERWEB"), latin(host::md5Hex("Nova1111")));

    // A server driver returns the moment as a QDateTime and SQLite returns stored text; both are
    // brought to the same day-based double so they can be compared.
    const auto moment = [&](const QString& sql) {
        const QVariant v = store->scalar(sql);
        return v.metaType().id() == QMetaType::QDateTime ? datetime::fromQDateTime(v.toDateTime())
                                                         : datetime::fromStoreText(v.toString());
    };
    const double changed = moment(QStringLiteral("SELECT DTALTSENHA FROM CONTROLSENHA"));
    // The history row, the operator's last-update moment and the event row all carry one identical
    // moment.
    EXPECT_EQ(moment(QStringLiteral("SELECT DTULTATUSENH FROM OPERADOR WHERE CDOPERADOR = 'ANA'")),
              changed);
    EXPECT_EQ(moment(QStringLiteral("SELECT DTEVENTO FROM EVENTOSENHA")), changed);
    // One minute is 1/1440 of a day.
    const double minute = 1.0 / 1440;
    // On a server the moment must come from the store's clock: the terminal's clock is an hour
    // behind, so a moment taken from it would fail this bound.
    if (!onSqlite(GetParam())) {
        EXPECT_GT(changed, before - minute) << "the terminal's clock is an hour behind";
    } else {
        // On SQLite there is no separate store clock, so the moment is the terminal's, an hour
        // (1/24 day) before the test's own clock, within a minute.
        EXPECT_NEAR(changed, before - 1.0 / 24, minute) << "SQLite: the terminal is the store";
    }
}

TEST_P(PasswordStateTest, BlockedOperatorCannotChange) {
    ASSERT_TRUE(service::blockOperator(*rdm, "ANA", actor));
    // The snapshot taken after the block shows that the Blocked check and the Blocked change below
    // wrote nothing, not even a wrong attempt or an event.
    const QStringList before = snapshot();
    EXPECT_EQ(check("Senha123").result, CheckResult::Blocked);
    EXPECT_EQ(change("Senha123", "Nova1111"), ChangeResult::Blocked);
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(service::unblockOperator(*rdm, "ANA", actor));
    // The password from before the block is still in place after the unblock, so the change from
    // Senha123 then succeeds.
    EXPECT_EQ(column("CDSENHOPER"), latin(testCrypto().CriptoPlus("Senha123"))) << "kept";
    EXPECT_EQ(change("Senha123", "Nova1111"), ChangeResult::Changed);
}

// The administrator's acts need no group membership; an unknown code writes nothing.
TEST_P(PasswordStateTest, AdministratorActsOnAnyOperator) {
    // BIA belongs to no group, yet the administrator's block, reset and unblock all succeed on it.
    EXPECT_TRUE(service::blockOperator(*rdm, "BIA", actor));
    EXPECT_EQ(column("IDSTATUSENHA", QStringLiteral("BIA")), QStringLiteral("I"));
    // The reset is expected to put the status back to its unblocked value as well as store the new
    // password.
    EXPECT_TRUE(service::resetPassword(*rdm, "BIA", "Nova3333", actor));
    EXPECT_EQ(column("IDSTATUSENHA", QStringLiteral("BIA")), QStringLiteral("A"));
    EXPECT_EQ(column("CDSENHOPER", QStringLiteral("BIA")),
              latin(testCrypto().CriptoPlus("Nova3333")));
    // The reset records the password it replaced, Bia12345 in its CriptoPlus form, in BIA's
    // history.
    EXPECT_EQ(history(QStringLiteral("BIA")),
              QStringList{latin(testCrypto().CriptoPlus("Bia12345"))});
    EXPECT_TRUE(service::unblockOperator(*rdm, "BIA", actor));

    // Every act on an unknown code is compared against this snapshot to show that none wrote a
    // row.
    const QStringList before = snapshot();
    EXPECT_FALSE(service::blockOperator(*rdm, "NINGUEM", actor));
    EXPECT_FALSE(service::unblockOperator(*rdm, "NINGUEM", actor));
    EXPECT_FALSE(service::resetPassword(*rdm, "NINGUEM", "Nova3333", actor));
    // The guarded change reports NoOperator for an unknown code, while the administrator's acts
    // return false.
    EXPECT_EQ(service::changePassword(*rdm, "NINGUEM", "Senha123", "Nova3333", actor),
              ChangeResult::NoOperator);
    EXPECT_EQ(snapshot(), before);
}

// Each path appends its events, with the terminal and user, in order; no
// column of the trail ever holds a password, an encoding or a digest.
TEST_P(PasswordStateTest, EventRowsOfEachPath) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Event> appended;
    };
    // These match the terminal name and OS user set by terminal(), so every expected row repeats
    // them.
    const QString t = QStringLiteral("caixa-07"), u = QStringLiteral("gerente");
    // Builds an expected row for ANA with empty detail unless one is given.
    const auto ev = [&](const char* kind, const char* detail = "",
                        const char* code = "ANA") -> Event {
        return {QLatin1String(kind), QLatin1String(code), t, u, QLatin1String(detail)};
    };
    // With limit 3 the second wrong also appends "warned" and the third appends "blocked" with its
    // count; the blocked check and the lost race append nothing; the policy row has no operator
    // code and lists each changed column with its new value.
    const std::vector<Step> steps = {
        {"wrong", [&] { (void)check("Errada11"); }, {ev("wrong-password")}},
        {"wrong, warned", [&] { (void)check("Errada22"); }, {ev("wrong-password"), ev("warned")}},
        {"wrong, blocked",
         [&] { (void)check("Errada33"); },
         {ev("wrong-password"), ev("blocked", "3 wrong passwords")}},
        {"blocked: not judged", [&] { (void)check("Errada44"); }, {}},
        {"unblocked",
         [&] { (void)service::unblockOperator(*rdm, "ANA", actor); },
         {ev("unblocked")}},
        {"refused",
         [&] { service::recordRefusal(*rdm, "ANA", "length", actor); },
         {ev("refused", "length")}},
        {"changed", [&] { (void)change("Senha123", "Nova1111"); }, {ev("changed")}},
        {"lost race: nothing", [&] { (void)change("Senha123", "Nova2222"); }, {}},
        {"reset",
         [&] { (void)service::resetPassword(*rdm, "ANA", "Reset333", actor); },
         {ev("reset")}},
        {"administrator's block",
         [&] { (void)service::blockOperator(*rdm, "ANA", actor); },
         {ev("blocked", "administrator")}},
        {"policy",
         [&] {
             service::PolicyChange change;
             change.controlFlag = "S";
             change.depth = 4.0;
             change.errorLimit = 5.0;
             service::changePolicy(*rdm, change, actor);
         },
         {{u"policy-changed"_qs, {}, t, u, u"IDUTCTRLSEN=S NRALTSENHREP=4 NRERROSENHA=5"_qs}}},
    };
    // The expected trail grows step by step and is compared whole after each step, so a missing,
    // extra or reordered row fails at the step that caused it.
    std::vector<Event> all;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        all.insert(all.end(), s.appended.begin(), s.appended.end());
        EXPECT_EQ(events(), all);
    }
    const host::Criptografa crypto = testCrypto();
    // Each password this test used is searched for in four forms (plain, CriptoPlus, legacy
    // encoding, MD5 hex) as a substring of every text column of the trail.
    for (const char* p : {"Senha123", "Errada11", "Errada22", "Errada33", "Errada44", "Nova1111",
                          "Nova2222", "Reset333"}) {
        for (const std::string& secret :
             {std::string(p), crypto.CriptoPlus(p), crypto.Cripto(p, host::Criptografa::kLegacyKey),
              host::md5Hex(p)}) {
            // The same LIKE pattern is bound to all four placeholders; any match at all fails the
            // check for that password.
            EXPECT_EQ(store
                          ->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA WHERE "
                                                  "CDOPERADOR LIKE ? OR NMTERMINAL LIKE ? OR "
                                                  "NMUSUARIOSO LIKE ? OR DSDETALHE LIKE ?"),
                                   QVariantList(4, QVariant(u"%"_qs + latin(secret) + u"%"_qs)))
                          .toInt(),
                      0)
                << p;
        }
    }
}

TEST_P(PasswordStateTest, TrailIsAppendOnly) {
    (void)check("errada");
    // Both the store's update and delete on the trail are expected to raise std::runtime_error.
    EXPECT_THROW(store->exec(QStringLiteral("UPDATE EVENTOSENHA SET DSDETALHE = 'x'")),
                 std::runtime_error);
    EXPECT_THROW(store->exec(QStringLiteral("DELETE FROM EVENTOSENHA")), std::runtime_error);
    // The single row from the one wrong check survives both attempts.
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA")).toInt(), 1);
}

// The trail, newest first, filtered by operator, moment and number.
TEST_P(PasswordStateTest, EventTrailNewestFirst) {
    (void)check("errada");
    (void)service::blockOperator(*rdm, "BIA", actor);
    (void)service::unblockOperator(*rdm, "BIA", actor);
    // Decodes the packet the trail returns and collects the event kind of each row, in the order
    // the rows come back.
    const auto kinds = [&](const service::EventFilter& f) {
        std::vector<std::string> out;
        const store::DataPacket p = store::DataPacket::decode(service::eventTrail(*rdm, f));
        const int kind = p.fieldIndex(u"TPEVENTO");
        for (const auto& row : p.rows)
            out.push_back(row[static_cast<std::size_t>(kind)].asString());
        return out;
    };
    using V = std::vector<std::string>;
    // With no filter, the three rows come back newest first: unblock, block, then the wrong
    // password.
    EXPECT_EQ(kinds({}), (V{"unblocked", "blocked", "wrong-password"}));
    // Filtering on ANA leaves only its wrong password; BIA's block and unblock drop out.
    EXPECT_EQ(kinds({std::string("ANA"), {}, {}}), V{"wrong-password"});
    // The third filter field is 1 here and only BIA's newest row, the unblock, comes back.
    EXPECT_EQ(kinds({std::string("BIA"), {}, 1}), V{"unblocked"});
    // A moment one day ahead of now leaves no row.
    EXPECT_EQ(kinds({{}, datetime::now() + 1, {}}), V{});
}

// A terminal holding another site key is told so before it judges anything;
// a store without a fingerprint, or of an earlier schema, says what to run.
TEST_P(PasswordStateTest, SiteKeyOfTheStore) {
    EXPECT_NO_THROW(service::verifySiteKey(*rdm));
    // Recording the fingerprint again with the key already recorded is expected to succeed.
    EXPECT_NO_THROW(service::recordFingerprint(*rdm)) << "the same key again";

    QTemporaryDir dir;
    // This data module reads its settings from the other terminal's directory, so it holds a
    // different site key from the one whose fingerprint the store keeps.
    service::TrdmControleSenha foreign(otherTerminal(dir));
    EXPECT_THROW(service::verifySiteKey(foreign), service::ForeignSiteKey);
    EXPECT_THROW(service::recordFingerprint(foreign), service::ForeignSiteKey);

    // ForeignSiteKey is caught here as a Failure, and its reason must say ForeignSiteKey.
    try {
        service::verifySiteKey(foreign);
    } catch (const service::Failure& f) {
        EXPECT_EQ(f.reason(), service::FailureReason::ForeignSiteKey);
    }

    // Returns the Failure that verifySiteKey throws; when nothing is thrown it returns a Failure
    // whose text contains neither phrase checked below, so an accepted store fails those checks.
    const auto failure = [&]() -> service::Failure {
        try {
            service::verifySiteKey(*rdm);
        } catch (const service::Failure& f) {
            return f;
        }
        return service::Failure("accepted");
    };
    // With the fingerprint rows gone the store is refused as holding no fingerprint; with the
    // table itself dropped it is refused as an earlier version; both give the reason NotOurStore.
    store->exec(QStringLiteral("DELETE FROM CHAVESITE"));
    EXPECT_NE(failure().text().find("holds no fingerprint"), std::string::npos) << failure().text();
    EXPECT_EQ(failure().reason(), service::FailureReason::NotOurStore);
    store->exec(QStringLiteral("DROP TABLE CHAVESITE"));
    EXPECT_NE(failure().text().find("earlier version"), std::string::npos) << failure().text();
    EXPECT_EQ(failure().reason(), service::FailureReason::NotOurStore);
}

// The store drops an idle session (a restarted server, an administrator's
// kill): the first call of every kind after it opens a new session and
// answers, and a write runs once: nothing is doubled in the store.
class PasswordStateServerTest : public PasswordStateTest {};

TEST_P(PasswordStateServerTest, EveryCallOpensADroppedSessionAnew) {
    (void)service::passwordHistory(*rdm, "ANA");
    const QString database = store->databaseName();
    // Polls up to 200 times, 10 ms apart, for an idle session of this database whose application
    // name is controlesenha, and terminates the first one found; it returns false if none appears
    // in time.
    const auto kill = [&] {
        for (int i = 0; i < 200; ++i) {
            const QVariant pid = store->scalar(
                QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? AND "
                               "application_name = 'controlesenha' AND state = 'idle'"),
                {database});
            // A null pid means no row matched, that is, no idle session yet.
            if (!pid.isNull()) {
                // Returns once the session is gone (or after 10 s, false).
                return store
                    ->scalar(
                        QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid.toInt()))
                    .toBool();
            }
            QThread::msleep(10);
        }
        return false;
    };
    // Builds the MD5 hex digest and the CriptoPlus encoding as text, in the forms the exported
    // update takes.
    const auto web = [](const char* p) { return latin(host::md5Hex(p)); };
    const auto encoded = [](const char* p) { return latin(testCrypto().CriptoPlus(p)); };
    // The calls run in order against one operator, so later expectations depend on earlier ones:
    // the tally is 1 only after the wrong check, the change starts from Senha123, and the exported
    // update's third argument, encoded Temp5678, is the password left by the administrator's
    // reset.
    const struct {
        const char* call;
        std::function<bool()> answers;
    } calls[] = {
        {"operator record",
         [&] {
             return store::DataPacket::decode(service::operatorRecord(*rdm, "ANA", "001"))
                        .rows.size() == 1;
         }},
        {"history", [&] { return service::getControlSenha(*rdm, u"ANA"_qs).isPacket(); }},
        {"verdict",
         [&] {
             return service::judgePassword(*rdm, "ANA", "Nova1111").status ==
                    service::VerdictStatus::Accepted;
         }},
        {"main group", [&] { return service::getControleSenhaGrupoPrincipal(*rdm, "ANA") == "S"; }},
        {"policy", [&] { return service::getParamSenha(*rdm).isPacket(); }},
        {"right current password", [&] { return check("Senha123").result == CheckResult::Right; }},
        {"wrong current password",
         [&] {
             const service::CurrentPasswordCheck c = check("Errada11");
             return c.result == CheckResult::Wrong && c.attempts == 1;
         }},
        {"tally", [&] { return tally() == 1; }},
        {"guarded change", [&] { return change("Senha123", "Nova1111") == ChangeResult::Changed; }},
        {"situation", [&] { return service::passwordSituation(*rdm, "ANA", actor).has_value(); }},
        {"block", [&] { return service::blockOperator(*rdm, "ANA", actor); }},
        {"unblock", [&] { return service::unblockOperator(*rdm, "ANA", actor); }},
        {"reset", [&] { return service::resetPassword(*rdm, "ANA", "Temp1234", actor); }},
        {"administrator's reset",
         [&] {
             return service::resetByAdministrator(*rdm, "ANA", "Temp5678", {}, actor).result ==
                    service::ResetResult::Reset;
         }},
        {"refusal",
         [&] {
             service::recordRefusal(*rdm, "ANA", "length", actor);
             return true;
         }},
        {"idle close",
         [&] {
             service::recordIdleClose(*rdm, "ANA", actor);
             return true;
         }},
        {"policy change",
         [&] {
             service::PolicyChange c;
             c.warningDays = 7;
             service::changePolicy(*rdm, c, actor);
             return true;
         }},
        {"exported update",
         [&] {
             // The same moment is passed for both time arguments.
             const double at = datetime::now();
             // An empty Variant answer means the update was accepted;
             // DisabledOperatorChangesNothing expects a non-empty one when it is refused.
             return service::setSenhaOperador(*rdm, u"ANA"_qs, encoded("Nova2222"), web("Nova2222"),
                                              encoded("Temp5678"), at, at) == Variant("");
         }},
        {"exported block",
         [&] { return service::setBloqueiaSenha(*rdm, u"ANA"_qs) == Variant(""); }},
        {"trail",
         [&] { return !store::DataPacket::decode(service::eventTrail(*rdm, {})).rows.empty(); }},
        {"site key",
         [&] {
             service::verifySiteKey(*rdm);
             return true;
         }},
    };
    // Before each call the session is killed, so every call meets a dropped session first and must
    // open a new one to answer.
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(kill());
        bool answered = false;
        // A call that throws is recorded as a failure with its message, and the loop goes on to
        // the remaining calls.
        try {
            answered = c.answers();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(answered);
    }
    // Each write once: a wrong password, a change, a block and an unblock,
    // two resets, a refusal, an idle close and a policy change in the trail;
    // a change, two resets and the exported update in the history.
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA")).toInt(), 9);
    // The history count of 4 would be higher if a dropped session had made any of those writes run
    // twice.
    EXPECT_EQ(history().size(), 4);
    // The exported block was the last write, so the status is left at its blocked value.
    EXPECT_EQ(column("IDSTATUSENHA"), QStringLiteral("I"));
}

// A disabled operator's password changes by no path: the guarded change and
// the current password's check find it as a blocked one's, the exported
// update is refused; nothing is written or counted.
TEST_P(PasswordStateTest, DisabledOperatorChangesNothing) {
    // A row in OPERDESATIVADO marks ANA as disabled; nothing else about the operator is changed.
    store->exec(
        u"INSERT INTO OPERDESATIVADO (CDOPERADOR, DTDESATIVACAO) "
        u"VALUES ('ANA', '2024-01-02 10:20:30.000')"_qs);
    const QString password = column("CDSENHOPER");
    const auto web = [](const char* p) { return latin(host::md5Hex(p)); };
    const auto encoded = [](const char* p) { return latin(testCrypto().CriptoPlus(p)); };
    // The check reports Blocked, and the tally stays 0 below, so the wrong password typed here is
    // not counted.
    EXPECT_EQ(check("Errada99").result, service::CurrentPasswordCheck::Result::Blocked);
    EXPECT_EQ(change("Senha123", "Nova1234"), ChangeResult::Blocked);
    const double at = datetime::now();
    // The exported update is given encoded Senha123 as its third argument, the password ANA
    // actually holds, yet it is still refused.
    const Variant refused = service::setSenhaOperador(*rdm, u"ANA"_qs, encoded("Nova2222"),
                                                      web("Nova2222"), encoded("Senha123"), at, at);
    // Refusal is an answer other than the empty Variant that means acceptance.
    EXPECT_FALSE(refused == Variant("")) << "refused";
    EXPECT_EQ(column("CDSENHOPER"), password);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(tally(), 0);
}

// Runs every PasswordStateTest case on each store kind, SQLite and the server.
CS_BOTH_STORES(PasswordStateTest);
// The session-drop suite runs only on server stores, where the kill query has a pg_stat_activity
// to read.
CS_SERVER_STORES(PasswordStateServerTest);

}  // namespace
}  // namespace cs::test
