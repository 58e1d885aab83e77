// The tool over the password state, on both stores: policy input, unblock
// and audit, the blocked operator, the migration of an earlier store, the
// site key a store belongs to, and error lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/support/CliRun.h"
#include "tests/support/TestStore.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

// A configuration folder of another terminal: another key, or none.
host::HostSettings terminalWithKey(const QTemporaryDir& dir, const TestStore& store,
                                   const QByteArray& keyHex,
                                   QFileDevice::Permissions mode = QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner) {
    // The key file goes in a "config" folder inside the temporary directory, beside a separate
    // "data" folder, so each call builds a terminal apart from the test's own settings.
    const QString config = dir.filePath(u"config"_qs);
    QDir().mkpath(config);
    // An empty keyHex writes no file at all, which is how the keyless terminal is built.
    if (!keyHex.isEmpty()) {
        QFile key(config + u"/site.key"_qs);
        EXPECT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(keyHex);
        key.close();
        // The mode is set after the file is written and closed, so it ends exactly as passed. The
        // default is owner read and write only; a caller adds ReadOther to get a key others may
        // read.
        key.setPermissions(mode);
    }
    // withStore points this terminal at the test's own store, so only the key can differ from the
    // test's terminal.
    return host::HostSettings::at(config, dir.filePath(u"data"_qs)).withStore(store.url());
}

QByteArray testKeyHex() {
    // The test site key's 32 raw bytes are written as hex, the same form terminalWithKey writes,
    // giving a terminal whose key the store accepts.
    return QByteArray(reinterpret_cast<const char*>(testSiteKey().bytes().data()), 32).toHex();
}

class CliStateTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // With a skipped or failed base setup there is no store to fill, so the fixture returns
        // before touching it.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        // BIA is added with group 0, the operator OperatorWithoutAGroup treats as having no group.
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 0);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
    }
    Result run(const QStringList& args, const QString& input = {}) {
        return cli(args, store->settings(), input);
    }
    // Comparing two snapshots of these tables shows a refused command wrote nothing to any of
    // them.
    QStringList snapshot() {
        return store->snapshot({"OPERADOR", "GRUPOPER", "OPERGRUPOP", "FILIOPER", "PARAMSENHA",
                                "CONTROLSENHA", "EVENTOSENHA", "CHAVESITE"});
    }
    QStringList eventKinds() {
        QStringList out;
        // Ordered by NREVENTO, the kinds read oldest first, and tests compare the whole sequence.
        for (const QVariantList& r :
             store->rows(u"SELECT TPEVENTO FROM EVENTOSENHA ORDER BY NREVENTO"_qs)) {
            out << r[0].toString();
        }
        return out;
    }
};

// Numbers that are not finite, out of range or not whole, a picture longer
// than its column, a control flag other than S or N: one line, nothing written.
TEST_P(CliStateTest, PolicyInputIsCheckedBeforeAnythingIsWritten) {
    // Taken before any case runs, so the single comparison at the end covers every case together.
    const QStringList before = snapshot();
    const struct {
        const char* option;
        const char* value;
        const char* says;
    } cases[] = {
        {"--errors", "inf", "whole number from 0 to 999"},
        {"--errors", "nan", "whole number"},
        {"--errors", "-1", "whole number"},
        {"--errors", "2.5", "whole number"},
        {"--errors", "1000", "whole number"},
        {"--errors", "", "whole number"},
        {"--depth", "Infinity", "whole number"},
        {"--depth", "-0.5", "whole number"},
        {"--depth", "1e300", "whole number"},
        {"--expiry-days", "-1", "whole number from 0 to 999 (0: never expire)"},
        {"--expiry-days", "inf", "whole number"},
        {"--warn-days", "1.5", "whole number"},
        {"--warn-days", "1000", "whole number"},
        {"--idle-minutes", "nan", "whole number"},
        {"--idle-minutes", "-5", "whole number"},
        {"--control", "s", "S or N"},
        {"--control", "SN", "S or N"},
        {"--picture", "XXXXXXXXXXXXXXXXXX[M1]", "at most 20"},
        {"--web-digest", "sha1", "md5, argon2id or none"},
        {"--web-digest", "MD5", "md5, argon2id or none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        // Each command also carries a valid "--control N", so the refusal has to come from the bad
        // option beside it.
        expectOneLineError(run({u"policy"_qs, u"set"_qs, u"--control"_qs, u"N"_qs,
                                QLatin1String(c.option), QLatin1String(c.value)}),
                           c.says);
    }
    EXPECT_EQ(snapshot(), before);

    // After all the refusals, this valid set must leave the only event that has no operator code.
    json(run({u"policy"_qs, u"set"_qs, u"--errors"_qs, u"0"_qs, u"--depth"_qs, u"12"_qs}));
    const QList<QVariantList> event = store->rows(
        u"SELECT TPEVENTO, NMUSUARIOSO, DSDETALHE FROM EVENTOSENHA WHERE CDOPERADOR IS NULL"_qs);
    ASSERT_EQ(event.size(), 1);
    EXPECT_EQ(event[0][0].toString(), u"policy-changed"_qs);
    EXPECT_FALSE(event[0][1].toString().isEmpty()) << "the administrator's user";
    // The detail lists each changed column as NAME=value: depth as NRALTSENHREP and errors as
    // NRERROSENHA, in this order rather than the command line's.
    EXPECT_EQ(event[0][2].toString(), u"NRALTSENHREP=12 NRERROSENHA=0"_qs);
}

// A blocked operator cannot change the password, even with the right one;
// unblock lifts the block and keeps the password.
TEST_P(CliStateTest, BlockedUntilUnblocked) {
    json(run({u"block"_qs, u"ANA"_qs}));
    // Taken after the block, so the comparison checks only the refused change.
    const QStringList before = snapshot();
    // The right current password is typed, so the refusal comes from the block alone.
    const Result r = run({u"change"_qs, u"ANA"_qs}, u"Senha123\nNova1234\nNova1234\n"_qs);
    EXPECT_EQ(r.status, cli::kRefused);
    EXPECT_EQ(r.out, u"Password blocked: call the administrator.\n"_qs);
    EXPECT_EQ(snapshot(), before);

    EXPECT_EQ(json(run({u"unblock"_qs, u"ANA"_qs})).value(u"unblocked"_qs), QJsonValue(true));
    EXPECT_EQ(run({u"change"_qs, u"ANA"_qs}, u"Senha123\nNova1234\nNova1234\n"_qs).status,
              cli::kOk);
    // The refused change left no event: the trail holds only the block, the unblock and the later
    // successful change.
    EXPECT_EQ(eventKinds(), (QStringList{u"blocked"_qs, u"unblocked"_qs, u"changed"_qs}));
}

// The administrator's acts on an operator of no group; a code of no one is
// one line.
TEST_P(CliStateTest, OperatorWithoutAGroup) {
    for (const char* command : {"block", "unblock"}) {
        // Both commands succeed and echo BIA's code even though BIA has no group.
        EXPECT_EQ(json(run({QLatin1String(command), u"BIA"_qs})).value(u"operator"_qs),
                  QJsonValue(u"BIA"_qs));
    }
    json(run({u"reset"_qs, u"BIA"_qs}, u"Nova5555\n"_qs));
    // The history row holds the CriptoPlus form of BIA's previous password, so the reset kept the
    // old one in CONTROLSENHA.
    EXPECT_EQ(store->scalar(u"SELECT CDSENHALT FROM CONTROLSENHA WHERE CDOPERADOR = 'BIA'"_qs),
              QString::fromLatin1(testCrypto().CriptoPlus("Bia12345")));
    const QStringList before = snapshot();
    for (const char* command : {"block", "unblock", "reset"}) {
        SCOPED_TRACE(command);
        // A new-password line is fed even to block and unblock, so every refusal comes from the
        // unknown code and not from missing input.
        expectOneLineError(run({QLatin1String(command), u"NINGUEM"_qs}, u"Nova5555\n"_qs),
                           "there is no operator 'NINGUEM'");
    }
    EXPECT_EQ(snapshot(), before);
}

// The current password is not a new one.
TEST_P(CliStateTest, CurrentPasswordIsRefusedAsANewOne) {
    const Result r = run({u"change"_qs, u"ANA"_qs}, u"Senha123\nSenha123\nSenha123\n"_qs);
    EXPECT_EQ(r.status, cli::kRefused);
    EXPECT_EQ(r.out,
              u"The new password cannot be the same as any of the 3 previous passwords.\n"_qs);
    // The refusal writes one event whose detail gives the reason as "repeat".
    EXPECT_EQ(store->scalar(u"SELECT DSDETALHE FROM EVENTOSENHA"_qs).toString(), u"repeat"_qs);
}

TEST_P(CliStateTest, AuditPrintsTheTrailNewestFirst) {
    (void)run({u"change"_qs, u"ANA"_qs}, u"errada\n\n\n"_qs);
    json(run({u"block"_qs, u"BIA"_qs}));
    const auto rows = [&](const QStringList& args) {
        return json(run(QStringList{u"audit"_qs} + args)).value(u"rows"_qs).toArray();
    };
    const QJsonObject all = json(run({u"audit"_qs}));
    QStringList names;
    for (const QJsonValue& f : all.value(u"fields"_qs).toArray()) {
        names << f.toObject().value(u"name"_qs).toString();
    }
    EXPECT_EQ(names, (QStringList{u"NREVENTO"_qs, u"CDOPERADOR"_qs, u"DTEVENTO"_qs, u"TPEVENTO"_qs,
                                  u"NMTERMINAL"_qs, u"NMUSUARIOSO"_qs, u"DSDETALHE"_qs}));
    // Rows come newest first, so BIA's block precedes ANA's wrong password; index 3 is TPEVENTO by
    // the field list above.
    const QJsonArray newest = all.value(u"rows"_qs).toArray();
    ASSERT_EQ(newest.size(), 2);
    EXPECT_EQ(newest.at(0).toArray().at(3), QJsonValue(u"blocked"_qs));
    EXPECT_EQ(newest.at(1).toArray().at(3), QJsonValue(u"wrong-password"_qs));
    // An operator code as the argument keeps only that operator's events, one for ANA.
    EXPECT_EQ(rows({u"ANA"_qs}).size(), 1);
    EXPECT_EQ(rows({u"--limit"_qs, u"1"_qs}).at(0).toArray().at(3), QJsonValue(u"blocked"_qs));
    // The two --since dates fall before and after every event, so one keeps both rows and the
    // other keeps none.
    EXPECT_EQ(rows({u"--since"_qs, u"2000-01-01"_qs}).size(), 2);
    EXPECT_TRUE(rows({u"--since"_qs, u"2999-12-31"_qs}).isEmpty());
    for (const QStringList& bad :
         {QStringList{u"--since"_qs, u"31/12/2024"_qs},
          QStringList{u"--since"_qs, u"2024-02-30"_qs}, QStringList{u"--limit"_qs, u"0"_qs},
          QStringList{u"--limit"_qs, u"x"_qs}, QStringList{u"ANA"_qs, u"BIA"_qs}}) {
        SCOPED_TRACE(bad.join(u' ').toStdString());
        // The empty text checks only the one-line shape, for a date not in ISO form, an impossible
        // date, a zero or non-numeric limit, and two operator codes.
        expectOneLineError(run(QStringList{u"audit"_qs} + bad), "");
    }
}

// A store made by the earlier schema is refused until init brings it up to
// date; init keeps every row and is idempotent.
TEST_P(CliStateTest, InitMigratesAStoreOfTheEarlierSchema) {
    // Dropping the two newer tables leaves a store shaped by the earlier schema.
    store->exec(u"DROP TABLE EVENTOSENHA"_qs);
    store->exec(u"DROP TABLE CHAVESITE"_qs);
    QStringList before;
    for (const QVariantList& row : store->rows(u"SELECT * FROM OPERADOR"_qs)) {
        // Columns 0 and 2 of each operator row are recorded to show that migration keeps them
        // unchanged.
        before << row[0].toString() + row[2].toString();
    }
    expectOneLineError(run({u"lookup"_qs, u"ANA"_qs}),
                       "bring it up to date with 'controlesenha init'");

    QJsonObject o = json(run({u"init"_qs}));
    EXPECT_EQ(o.value(u"schema"_qs), QJsonValue(u"updated"_qs));
    // The test terminal already holds the key, so init reports it as present and records its
    // fingerprint in CHAVESITE.
    EXPECT_EQ(o.value(u"siteKey"_qs), QJsonValue(u"present"_qs));
    QStringList after;
    for (const QVariantList& row : store->rows(u"SELECT * FROM OPERADOR"_qs)) {
        after << row[0].toString() + row[2].toString();
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(store->scalar(u"SELECT DSIMPRESSAO FROM CHAVESITE"_qs).toString(),
              QString::fromLatin1(testCrypto().fingerprint()));
    json(run({u"block"_qs, u"ANA"_qs}));
    EXPECT_EQ(eventKinds(), QStringList{u"blocked"_qs});

    const QStringList state = snapshot();
    // On an up-to-date store a second init reports "present" and changes no table.
    o = json(run({u"init"_qs}));
    EXPECT_EQ(o.value(u"schema"_qs), QJsonValue(u"present"_qs));
    EXPECT_EQ(snapshot(), state);
}

// A terminal holding another key, none, or one others may read: every
// command refuses in one line, writes nothing and makes no key.
TEST_P(CliStateTest, SiteKeyOfTheStoreIsTheOnlyOne) {
    const QStringList before = snapshot();
    QTemporaryDir other, none, open;
    // A key of the right length that the store does not know, as the expected refusal below shows.
    const host::HostSettings foreign = terminalWithKey(other, *store, QByteArray(64, 'b'));
    for (const QStringList& args :
         {QStringList{u"lookup"_qs, u"ANA"_qs}, QStringList{u"change"_qs, u"ANA"_qs},
          QStringList{u"reset"_qs, u"ANA"_qs}, QStringList{u"audit"_qs}, QStringList{u"policy"_qs},
          QStringList{u"init"_qs}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        // Input lines are supplied so that commands which read them stop at the key check; even
        // init refuses.
        expectOneLineError(cli(args, foreign, u"errada\nNova1234\nNova1234\n"_qs),
                           "this terminal's site key does not belong to this store");
    }
    const host::HostSettings keyless = terminalWithKey(none, *store, {});
    // The store already has a fingerprint, so a keyless terminal's init refuses rather than make a
    // new key, and no key file appears.
    expectOneLineError(cli({u"init"_qs}, keyless), "already has a site key");
    EXPECT_FALSE(QFileInfo::exists(keyless.siteKeyFile()));

    const host::HostSettings readable =
        terminalWithKey(open, *store, testKeyHex(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // The key's mode lets others read it, and the refusal names chmod 600 as the remedy.
    expectOneLineError(cli({u"lookup"_qs, u"ANA"_qs}, readable), "chmod 600");
    EXPECT_EQ(snapshot(), before);

    // A store that holds operators but no fingerprint gets no new key either.
    store->exec(u"DELETE FROM CHAVESITE"_qs);
    // With the fingerprint gone the store still holds operators, so init still makes no key.
    expectOneLineError(cli({u"init"_qs}, keyless), "holds operators");
    EXPECT_FALSE(QFileInfo::exists(keyless.siteKeyFile()));
}

// Echoed input cannot break the line or reach the terminal as controls, and
// long input is cut; a failure in the middle of a change is one line too.
TEST_P(CliStateTest, ErrorsAreOneLine) {
    // The code holds ESC and a newline; the error echoes them as \x1b and \x0a escapes, so the
    // line stays whole and no raw ESC reaches standard error.
    const Result controls = run({u"lookup"_qs, u"A\u001b[2J\nB"_qs});
    expectOneLineError(controls, "\\x1b[2J\\x0aB");
    EXPECT_FALSE(controls.err.contains(QChar(0x1b)));
    // A 5000-character code is cut and marked with "...", and the whole error stays under 200
    // characters.
    const Result longCode = run({u"lookup"_qs, QString(5000, u'A')});
    expectOneLineError(longCode, "...");
    EXPECT_LT(longCode.err.size(), 200);
    // An unknown 300-character command ending in a carriage return still yields a single line.
    expectOneLineError(run({QString(300, u'x') + u"\r"_qs}), "unknown command");

    // Without the event table the change fails partway through, and its one line names the missing
    // table.
    store->exec(u"DROP TABLE EVENTOSENHA"_qs);
    const Result failed = run({u"change"_qs, u"ANA"_qs}, u"errada\nNova1234\nNova1234\n"_qs);
    expectOneLineError(failed, "EVENTOSENHA");
    // The status is still "A", so the failed change left the operator's state as it was.
    EXPECT_EQ(store->scalar(u"SELECT IDSTATUSENHA FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs),
              QVariant(u"A"_qs));
}

// Each test of CliStateTest runs on both stores.
CS_BOTH_STORES(CliStateTest);

}  // namespace
}  // namespace cs::test
