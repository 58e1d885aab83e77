// The tool's operators, groups and branches on every store: each command's
// result and event, its refusals (one line, nothing written), the disabled
// operator, idempotent acts, and the import's all or nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/support/CliRun.h"
#include "tests/support/TestStore.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

// Runs the admin commands of the password tool against a seeded store and checks each result
// against the store's own tables. SetUp gives every test group 1 with control S, operator ANA
// (branch 001, password Senha123) and a policy for S, plus a fresh temporary directory for files.
// run() sends the arguments and piped standard input to the tool with the store's settings, so the
// tool reads and writes the same data the assertions query. snapshot() is taken before refusals or
// repeated acts and compared afterwards; because it includes EVENTOSENHA, an equal snapshot also
// means no event was logged. events() reads the event types in the order they were numbered.
class CliAdminTest : public StoreTest {
protected:
    // The base set-up runs first; if it skipped or failed, the seeding is skipped too, so nothing
    // touches a store that is not ready.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
        // A fatal assertion here stops set-up before any test that writes files through path() can
        // run.
        ASSERT_TRUE(dir.isValid());
    }
    // With the default empty input, the tool gets no lines on standard input, which is what the
    // empty-input refusal case relies on.
    Result run(const QStringList& args, const QString& input = {}) {
        return cli(args, store->settings(), input);
    }
    // On a nonzero status the stderr text goes into the failure message. Output that is not a JSON
    // array parses to an empty array, so later size checks fail instead of crashing.
    QJsonArray array(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    // These eight tables cover operators, groups, memberships, branches, password history, events,
    // disabled operators and the web password table, so one comparison catches a stray write in
    // any of them.
    QStringList snapshot() {
        return store->snapshot({"OPERADOR", "GRUPOPER", "OPERGRUPOP", "FILIOPER", "CONTROLSENHA",
                                "EVENTOSENHA", "OPERDESATIVADO", "SENHAWEB"});
    }
    // An empty code lists every operator's events and binds no parameter. A code adds the
    // CDOPERADOR filter with that one bound value.
    QStringList events(const QString& code = {}) {
        QStringList out;
        const QString sql = code.isEmpty()
                                ? u"SELECT TPEVENTO FROM EVENTOSENHA ORDER BY NREVENTO"_qs
                                : u"SELECT TPEVENTO FROM EVENTOSENHA WHERE CDOPERADOR = ? "
                                  u"ORDER BY NREVENTO"_qs;
        for (const QVariantList& r :
             store->rows(sql, code.isEmpty() ? QVariantList{} : QVariantList{code})) {
            out << r[0].toString();
        }
        return out;
    }
    // Reads the "state" field from the status command's JSON object, for example "must-change",
    // "valid", "blocked" or "disabled".
    QString state(const QString& code) {
        return json(run({u"status"_qs, code})).value(u"state"_qs).toString();
    }
    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }
    // WriteOnly truncates, so each bad CSV fully replaces the one before it. ASSERT_TRUE in a void
    // helper only returns from the helper, not from the test.
    void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // QTemporaryDir removes itself when the fixture is destroyed, so the files of one test never
    // reach the next.
    QTemporaryDir dir;
};

// The operator, its main group with the flag the tool sets, its branches,
// a first password it must change, one event; the password typed or made.
TEST_P(CliAdminTest, OperatorAddedWithEverythingItNeeds) {
    // Branch 001 already exists for ANA. 007 is new, so --new-branch is needed here, and
    // --generate has the tool make the password and print it.
    const QJsonObject made =
        json(run({u"operator"_qs, u"add"_qs, u"ZE"_qs, u"--name"_qs, u"José Silva"_qs,
                  u"--group"_qs, u"1"_qs, u"--branch"_qs, u"001"_qs, u"--branch"_qs, u"007"_qs,
                  u"--new-branch"_qs, u"--generate"_qs}));
    EXPECT_EQ(made.value(u"added"_qs), QJsonValue(true));
    const QString password = made.value(u"password"_qs).toString();
    ASSERT_GE(password.size(), 10);
    // Exactly one membership row: group 1 with S in IDMENUPRINOP.
    EXPECT_EQ(store->rows(u"SELECT CDGRUPOPER, IDMENUPRINOP FROM OPERGRUPOP WHERE CDOPERADOR = "
                          u"'ZE'"_qs),
              (QList<QVariantList>{{1, u"S"_qs}}));
    EXPECT_EQ(store->rows(u"SELECT CDFILIAL FROM FILIOPER WHERE CDOPERADOR = 'ZE' ORDER BY 1"_qs),
              (QList<QVariantList>{{u"001"_qs}, {u"007"_qs}}));
    EXPECT_EQ(store->scalar(u"SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = 'ZE'"_qs),
              QVariant(u"José Silva"_qs));
    // The generated password is a first password, so the operator must change it before it counts
    // as valid.
    EXPECT_EQ(state(u"ZE"_qs), u"must-change"_qs);
    EXPECT_EQ(events(u"ZE"_qs), QStringList{u"operator-added"_qs});
    // Password control is on for the new operator: a weak password is refused.
    EXPECT_EQ(run({u"check"_qs, u"ZE"_qs}, u"a\n"_qs).status, cli::kRefused);
    // The first password opens the change, once.
    EXPECT_EQ(run({u"change"_qs, u"ZE"_qs}, password + u"\nNova1234\nNova1234\n"_qs).status,
              cli::kOk);
    // The change above used the generated password as the current one, which proves it was stored
    // as printed.
    EXPECT_EQ(state(u"ZE"_qs), u"valid"_qs);

    // Typed on standard input, judged by the picture; a known branch needs no flag.
    json(run({u"operator"_qs, u"add"_qs, u"LIA"_qs, u"--name"_qs, u"Lia"_qs, u"--group"_qs, u"1"_qs,
              u"--branch"_qs, u"007"_qs},
             u"Lia12345\n"_qs));
    // 007 was created by the first add, so LIA needs no --new-branch. A change that starts from
    // Lia12345 proves the typed password was stored.
    EXPECT_EQ(run({u"change"_qs, u"LIA"_qs}, u"Lia12345\nNova1234\nNova1234\n"_qs).status,
              cli::kOk);
}

TEST_P(CliAdminTest, OperatorAddRefusalsWriteNothing) {
    // Added before the snapshot, so group 2 is part of the "before" state that every refusal must
    // leave alone.
    store->addGroup(2, QStringLiteral("N"));
    const QStringList before = snapshot();
    const QStringList add = {u"operator"_qs, u"add"_qs};
    // Each case gives the arguments after "operator add" and text the one-line error must contain.
    // Input defaults to a password that fits the picture, so only the named fault can cause the
    // refusal.
    const struct {
        QStringList args;
        const char* says;
        QString input = u"Senha123\n"_qs;
    } cases[] = {
        {{u"ANA"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"1"_qs}, "ANA"},
        {{u"ABCDEFGHIJKLM"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"1"_qs}, "12"},
        {{u"NOVO"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"9"_qs}, "9"},
        {{u"NOVO"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"x1"_qs}, "x1"},
        {{u"NOVO"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"1"_qs, u"--branch"_qs, u"999"_qs},
         "999"},
        {{u"NOVO"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"1"_qs, u"--branch"_qs, u"a b"_qs},
         "a b"},
        {{u"NOVO"_qs, u"--group"_qs, u"1"_qs}, "--name"},
        {{u"NOVO"_qs, u"--name"_qs, QString(61, u'n'), u"--group"_qs, u"1"_qs}, "60"},
        {{u"NOVO"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"1"_qs}, "", u""_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Cases, in order: an existing code, a 13-character code (limit 12), an unknown group, a
        // non-numeric group, an unknown branch without --new-branch, a malformed branch, a missing
        // --name, a 61-character name (limit 60), and empty input with no password.
        expectOneLineError(run(add + c.args, c.input), c.says);
    }
    // Outside the picture: a refusal, status 1.
    const Result weak =
        run(add + QStringList{u"NOVO"_qs, u"--name"_qs, u"X"_qs, u"--group"_qs, u"1"_qs},
            u"fraca\n"_qs);
    // A weak password ends with kRefused rather than an error, and writes nothing to stdout.
    EXPECT_EQ(weak.status, cli::kRefused);
    EXPECT_TRUE(weak.out.isEmpty());
    // One comparison covers every case above, so any partial write by any of them fails here.
    EXPECT_EQ(snapshot(), before);
}

// Lists and records carry no encoding or digest; the filters select.
TEST_P(CliAdminTest, ListAndShow) {
    store->addGroup(2, QStringLiteral("N"));
    // BIA is in group 2 with branch 002, disjoint from ANA on both, so each filter below separates
    // the two.
    store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 2,
                       QStringLiteral("002"));
    json(run({u"block"_qs, u"BIA"_qs}));
    const QJsonArray all = array(run({u"operator"_qs, u"list"_qs}));
    // ANA comes first, then BIA. The later checks index on that order.
    ASSERT_EQ(all.size(), 2);
    const QJsonObject ana = all[0].toObject();
    EXPECT_EQ(ana.value(u"operator"_qs), QJsonValue(u"ANA"_qs));
    EXPECT_EQ(ana.value(u"name"_qs), QJsonValue(u"Ana Souza"_qs));
    EXPECT_EQ(ana.value(u"group"_qs).toInt(), 1);
    EXPECT_EQ(ana.value(u"branches"_qs), QJsonValue(QJsonArray{u"001"_qs}));
    // Three attempts left, matching the attempt count the fixture's policy sets.
    EXPECT_EQ(ana.value(u"attemptsLeft"_qs).toInt(), 3);
    EXPECT_EQ(all[1].toObject().value(u"state"_qs), QJsonValue(u"blocked"_qs));

    const struct {
        QStringList filter;
        QStringList codes;
    } filters[] = {
        {{u"--group"_qs, u"2"_qs}, {u"BIA"_qs}},
        {{u"--branch"_qs, u"001"_qs}, {u"ANA"_qs}},
        {{u"--state"_qs, u"blocked"_qs}, {u"BIA"_qs}},
        {{u"--state"_qs, u"disabled"_qs}, {}},
        {{u"--group"_qs, u"2"_qs, u"--branch"_qs, u"001"_qs}, {}},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.filter.join(u' ').toStdString());
        QStringList codes;
        for (const QJsonValue& v : array(run(QStringList{u"operator"_qs, u"list"_qs} + f.filter))) {
            codes << v.toObject().value(u"operator"_qs).toString();
        }
        EXPECT_EQ(codes, f.codes);
    }
    expectOneLineError(run({u"operator"_qs, u"list"_qs, u"--state"_qs, u"late"_qs}), "late");

    // A second, non-main membership. The groups text must list the main group 1 first, then 2.
    store->addMembership(QStringLiteral("ANA"), 2, QStringLiteral("N"));
    const Result shown = run({u"operator"_qs, u"show"_qs, u"ANA"_qs});
    const QJsonObject one = json(shown);
    EXPECT_TRUE(one.value(u"groups"_qs).toString().startsWith(u"1"_qs));
    EXPECT_TRUE(one.value(u"groups"_qs).toString().contains(u"2"_qs));
    EXPECT_EQ(one.value(u"state"_qs).toString(), state(u"ANA"_qs));
    // The stored encoding and web digest are read straight from OPERADOR so the output can be
    // searched for them verbatim.
    const QString encoding =
        store->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs).toString();
    const QString digest =
        store->scalar(u"SELECT CDSENHAOPERWEB FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs)
            .toString();
    for (const Result& r : {shown, run({u"operator"_qs, u"list"_qs})}) {
        EXPECT_FALSE(r.out.contains(encoding));
        EXPECT_FALSE(r.out.contains(digest));
    }
    expectOneLineError(run({u"operator"_qs, u"show"_qs, u"NINGUEM"_qs}), "NINGUEM");
}

// Disabled: no change of password, reported as disabled; enabled again, it
// changes as before. History and events stay through a removal.
TEST_P(CliAdminTest, DisabledEnabledAndRemoved) {
    // Saved so the enable below can be checked to bring back the very same state.
    const QString was = state(u"ANA"_qs);
    EXPECT_EQ(json(run({u"operator"_qs, u"disable"_qs, u"ANA"_qs})).value(u"changed"_qs),
              QJsonValue(true));
    EXPECT_EQ(state(u"ANA"_qs), u"disabled"_qs);
    const QStringList before = snapshot();
    const Result refused = run({u"change"_qs, u"ANA"_qs}, u"Senha123\nNova1234\nNova1234\n"_qs);
    EXPECT_EQ(refused.status, cli::kRefused);
    // Exactly one newline: the refusal is a single line on stderr.
    EXPECT_EQ(refused.err.count(u'\n'), 1);
    EXPECT_EQ(snapshot(), before);
    // Again: nothing changes, no second event.
    EXPECT_EQ(json(run({u"operator"_qs, u"disable"_qs, u"ANA"_qs})).value(u"changed"_qs),
              QJsonValue(false));
    EXPECT_EQ(snapshot(), before);

    json(run({u"operator"_qs, u"enable"_qs, u"ANA"_qs}));
    EXPECT_EQ(state(u"ANA"_qs), was);
    EXPECT_EQ(run({u"change"_qs, u"ANA"_qs}, u"Senha123\nNova1234\nNova1234\n"_qs).status,
              cli::kOk);
    json(run({u"operator"_qs, u"rename"_qs, u"ANA"_qs, u"--name"_qs, u"Ana S. Lima"_qs}));
    EXPECT_EQ(store->scalar(u"SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs),
              QVariant(u"Ana S. Lima"_qs));

    const QStringList kept = snapshot();
    // Remove without --yes is refused by naming that flag, and the store stays equal to kept.
    expectOneLineError(run({u"operator"_qs, u"remove"_qs, u"ANA"_qs}), "--yes");
    EXPECT_EQ(snapshot(), kept);
    json(run({u"operator"_qs, u"disable"_qs, u"ANA"_qs}));
    json(run({u"operator"_qs, u"remove"_qs, u"ANA"_qs, u"--yes"_qs}));
    // ANA was the only operator, so her removal must empty all four of these tables.
    for (const char* table : {"OPERADOR", "OPERGRUPOP", "FILIOPER", "OPERDESATIVADO"}) {
        EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    }
    // The one CONTROLSENHA row, from the change above, stays after removal.
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM CONTROLSENHA"_qs).toInt(), 1);
    // The full event trail survives removal. The second disable before the removal shows up as its
    // own event.
    EXPECT_EQ(events(u"ANA"_qs), (QStringList{u"operator-disabled"_qs, u"operator-enabled"_qs,
                                              u"changed"_qs, u"operator-renamed"_qs,
                                              u"operator-disabled"_qs, u"operator-removed"_qs}));
    // Once removed, ANA is unknown, so enable is refused naming her.
    expectOneLineError(run({u"operator"_qs, u"enable"_qs, u"ANA"_qs}), "ANA");
}

// One event for a real change, none for a repeated one.
TEST_P(CliAdminTest, RepeatedActsWriteOneEvent) {
    // Order matters: unblock follows block, and revoke removes 002, which the grant just before it
    // created with --new-branch.
    const struct {
        QStringList args;
        const char* kind;
    } acts[] = {
        {{u"block"_qs, u"ANA"_qs}, "blocked"},
        {{u"unblock"_qs, u"ANA"_qs}, "unblocked"},
        {{u"group"_qs, u"set"_qs, u"1"_qs, u"--control"_qs, u"N"_qs}, "group-changed"},
        {{u"branch"_qs, u"grant"_qs, u"ANA"_qs, u"002"_qs, u"--new-branch"_qs}, "branch-granted"},
        {{u"branch"_qs, u"revoke"_qs, u"ANA"_qs, u"002"_qs}, "branch-revoked"},
        {{u"operator"_qs, u"rename"_qs, u"ANA"_qs, u"--name"_qs, u"Ana"_qs}, "operator-renamed"},
    };
    for (const auto& act : acts) {
        SCOPED_TRACE(act.args.join(u' ').toStdString());
        // Counting events first lets mid(had) isolate just this act's events. Exactly one of the
        // given kind is expected.
        const qsizetype had = events().size();
        EXPECT_EQ(json(run(act.args)).value(u"changed"_qs), QJsonValue(true));
        EXPECT_EQ(events().mid(had), QStringList{QLatin1String(act.kind)});
        const QStringList before = snapshot();
        EXPECT_EQ(json(run(act.args)).value(u"changed"_qs), QJsonValue(false));
        EXPECT_EQ(snapshot(), before);
    }
    // The group-set act leaves group 1 with control N.
    EXPECT_EQ(store->scalar(u"SELECT IDUTCTRSENOP FROM GRUPOPER WHERE CDGRUPOPER = 1"_qs),
              QVariant(u"N"_qs));
}

TEST_P(CliAdminTest, GroupsAndBranches) {
    // The control is given as lower-case "n" and is listed back as "N".
    json(run(
        {u"group"_qs, u"add"_qs, u"7"_qs, u"--name"_qs, u"Gerência"_qs, u"--control"_qs, u"n"_qs}));
    const QJsonArray groups = array(run({u"group"_qs, u"list"_qs}));
    ASSERT_EQ(groups.size(), 2);
    // Group 1 holds just the fixture's ANA.
    EXPECT_EQ(groups[0].toObject().value(u"operators"_qs).toInt(), 1);
    EXPECT_EQ(groups[1].toObject().value(u"name"_qs), QJsonValue(u"Gerência"_qs));
    EXPECT_EQ(groups[1].toObject().value(u"control"_qs), QJsonValue(u"N"_qs));
    // The fixture's store helpers log nothing, so group-added is the only event so far.
    EXPECT_EQ(events(), QStringList{u"group-added"_qs});

    const QStringList before = snapshot();
    const struct {
        QStringList args;
        const char* says;
    } refusals[] = {
        {{u"group"_qs, u"add"_qs, u"7"_qs, u"--name"_qs, u"X"_qs, u"--control"_qs, u"S"_qs}, "7"},
        {{u"group"_qs, u"add"_qs, u"0"_qs, u"--name"_qs, u"X"_qs, u"--control"_qs, u"S"_qs}, "0"},
        {{u"group"_qs, u"add"_qs, u"8"_qs, u"--name"_qs, u"X"_qs, u"--control"_qs, u"Y"_qs}, "Y"},
        {{u"group"_qs, u"set"_qs, u"9"_qs, u"--control"_qs, u"S"_qs}, "9"},
        {{u"group"_qs, u"drop"_qs, u"7"_qs}, "drop"},
        {{u"branch"_qs, u"grant"_qs, u"ANA"_qs, u"555"_qs}, "555"},
        {{u"branch"_qs, u"grant"_qs, u"NINGUEM"_qs, u"001"_qs}, "NINGUEM"},
        {{u"branch"_qs, u"revoke"_qs, u"NINGUEM"_qs, u"001"_qs}, "NINGUEM"},
        {{u"branch"_qs, u"grant"_qs, u"ANA"_qs}, ""},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        expectOneLineError(run(c.args), c.says);
    }
    EXPECT_EQ(snapshot(), before);
}

// Every row is checked before any is written: a bad one anywhere leaves the
// store as it was and names its line.
TEST_P(CliAdminTest, ImportIsAllOrNothing) {
    store->addGroup(2, QStringLiteral("N"));
    const QString file = path("ops.csv");
    // CRLF line ends, a quoted comma, doubled quotes inside quotes and an empty branches field
    // must all parse. ANA already exists; CAIO and DUDA are new.
    write(file,
          "code,name,group,branches\r\n"
          "ANA,\"Souza, Ana\",2,001|002\r\n"
          "CAIO,\"Caio \"\"Kiko\"\" Lima\",1,001\r\n"
          "DUDA,Duda,1,\r\n");
    const QString passwords = path("senhas.csv");

    const QStringList before = snapshot();
    const QJsonArray plan = array(run({u"import"_qs, file, u"--dry-run"_qs, u"--new-branch"_qs}));
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].toObject().value(u"action"_qs), QJsonValue(u"changed"_qs));
    EXPECT_EQ(plan[1].toObject().value(u"action"_qs), QJsonValue(u"added"_qs));
    EXPECT_EQ(plan[2].toObject().value(u"line"_qs).toInt(), 4);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFile::exists(passwords));

    // A bad row at the end: nothing of the good ones before it.
    const QString bad = path("bad.csv");
    const struct {
        QByteArray text;
        const char* says;
    } bads[] = {
        {"code,name,group,branches\nEVA,Eva,1,001\nFABI,Fabi,99,001\n", "3"},
        {"code,name,group,branches\nEVA,Eva,1,001\nEVA,Eva,1,001\n", "EVA"},
        {"code,name,group,branches\nEVA,Eva,1,001\nABCDEFGHIJKLM,X,1,\n", "3"},
        {"code,name,group,branches\nEVA,Eva,1,001\nGIL,Gil,1,\"001\n", "3"},
        {"code,name,group\nEVA,Eva,1,001\n", "2"},
        {"code,name,group,branches,senha\nEVA,Eva,1,001,abc\n", "senha"},
        {"code,name,group,cdsenhoper\nEVA,Eva,1,$A1xyz\n", "cdsenhoper"},
        {"code,name,branches\nEVA,Eva,001\n", "group"},
        {"code,name,group,branches\nEVA,\xff,1,001\n", "UTF-8"},
    };
    for (const auto& b : bads) {
        SCOPED_TRACE(b.text.toStdString());
        write(bad, b.text);
        expectOneLineError(
            run({u"import"_qs, bad, u"--passwords"_qs, passwords, u"--new-branch"_qs}), b.says);
        // No passwords file is left behind by a refused import.
        EXPECT_FALSE(QFile::exists(passwords));
    }
    EXPECT_EQ(snapshot(), before);
    // New operators need somewhere for their passwords.
    expectOneLineError(run({u"import"_qs, file, u"--new-branch"_qs}), "--passwords");
    EXPECT_EQ(snapshot(), before);

    const QJsonArray done =
        array(run({u"import"_qs, file, u"--passwords"_qs, passwords, u"--new-branch"_qs}));
    ASSERT_EQ(done.size(), 3);
    // Passwords go only to the file, never into the printed result.
    EXPECT_FALSE(done[1].toObject().contains(u"password"_qs)) << "never printed unless asked";
    // The file is readable and writable by its owner and nobody else.
    EXPECT_EQ(QFile::permissions(passwords), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile pw(passwords);
    ASSERT_TRUE(pw.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = pw.readAll().split('\n');
    // Splitting on '\n' yields the header, two rows and an empty piece after the final newline.
    ASSERT_EQ(lines.size(), 4);  // header, CAIO, DUDA, and the last line end
    EXPECT_EQ(lines[0], "code,password");
    // mid(5) drops "CAIO," (five bytes), leaving the password, which must then open a change.
    const QString caio = QString::fromUtf8(lines[1].mid(5));
    EXPECT_TRUE(lines[1].startsWith("CAIO,"));
    EXPECT_EQ(run({u"change"_qs, u"CAIO"_qs}, caio + u"\nNova1234\nNova1234\n"_qs).status,
              cli::kOk);
    EXPECT_EQ(store->scalar(u"SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs),
              QVariant(u"Souza, Ana"_qs));
    EXPECT_EQ(store->scalar(u"SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = 'CAIO'"_qs),
              QVariant(u"Caio \"Kiko\" Lima"_qs));
    // The import moved ANA's main membership from group 1 to group 2.
    EXPECT_EQ(store
                  ->scalar(u"SELECT CDGRUPOPER FROM OPERGRUPOP WHERE CDOPERADOR = 'ANA' AND "
                           u"IDMENUPRINOP = 'S'"_qs)
                  .toInt(),
              2);
    // ANA gets one event per real change: her name, her group, and the new branch 002.
    EXPECT_EQ(events(u"ANA"_qs),
              (QStringList{u"operator-renamed"_qs, u"group-changed"_qs, u"branch-granted"_qs}));
    // The whole run logs a single imported event, however many rows it held.
    EXPECT_EQ(events().count(u"imported"_qs), 1);
    // The passwords file is made once.
    expectOneLineError(run({u"import"_qs, file, u"--passwords"_qs, passwords}), "");

    // Exported and imported again: nothing changes; no secret leaves.
    const QString out = path("export.csv");
    json(run({u"export"_qs, out}));
    // An existing export file is only overwritten with --force.
    expectOneLineError(run({u"export"_qs, out}), "--force");
    json(run({u"export"_qs, out, u"--force"_qs}));
    // Who took the operators out, each time.
    EXPECT_EQ(events().count(u"exported"_qs), 2);
    QFile exported(out);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    // The export uses LF line ends and quotes the name that contains a comma.
    EXPECT_TRUE(text.startsWith("code,name,group,branches\n"));
    EXPECT_TRUE(text.contains("ANA,\"Souza, Ana\",2,001|002\n"));
    const QString encoding =
        store->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'CAIO'"_qs).toString();
    EXPECT_FALSE(text.contains(encoding.toUtf8()));
    const QStringList settled = snapshot();
    // Re-importing the export plans "same" for every row. The unchanged snapshot also shows that
    // no imported event was written.
    for (const QJsonValue& v : array(run({u"import"_qs, out}))) {
        EXPECT_EQ(v.toObject().value(u"action"_qs), QJsonValue(u"same"_qs));
    }
    EXPECT_EQ(snapshot(), settled);
}

// At a terminal: a table with headings and states in the run's language;
// a result as a sentence.
TEST_P(CliAdminTest, ForPeopleInTheirLanguage) {
    // Blocking first makes the table show a blocked state, and makes the second block below a
    // repeat.
    json(run({u"block"_qs, u"ANA"_qs}));
    const struct {
        const char* language;
        QStringList says;
        const char* again;
    } seats[] = {
        {"pt", {u"Operador"_qs, u"Tentativas restantes"_qs, u"bloqueada"_qs}, "já estava"},
        {"en", {u"Operator"_qs, u"Attempts left"_qs, u"blocked"_qs}, "already blocked"},
    };
    for (const auto& seat : seats) {
        SCOPED_TRACE(seat.language);
        const Result table =
            cli({u"operator"_qs, u"list"_qs}, store->settings(), {}, Seat{true, seat.language});
        ASSERT_EQ(table.status, 0) << table.err.toStdString();
        for (const QString& text : seat.says)
            EXPECT_TRUE(table.out.contains(text)) << text.toStdString();
        // No brace means the output is text for a person, not JSON.
        EXPECT_FALSE(table.out.contains(u'{'));
        const Result again =
            cli({u"block"_qs, u"ANA"_qs}, store->settings(), {}, Seat{true, seat.language});
        // A repeated block is reported as a sentence in the chosen language.
        EXPECT_TRUE(again.out.contains(QString::fromUtf8(seat.again))) << again.out.toStdString();
    }
}

// Instantiates every test above once for each store the macro supplies.
CS_BOTH_STORES(CliAdminTest);

}  // namespace
}  // namespace cs::test
