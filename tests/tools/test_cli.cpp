// The administrator's command-line tool, run in process on real stores.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "store/RecordSet.h"
#include "tests/support/CliRun.h"
#include "tests/support/TestStore.h"
#include "tests/support/Unprivileged.h"
#include "tools/controlesenha/Cli.h"

namespace cs::test {
namespace {

QJsonObject field(const char* name, const char* type, int size) {
    return {{QStringLiteral("name"), QString::fromLatin1(name)},
            {QStringLiteral("type"), QString::fromLatin1(type)},
            {QStringLiteral("size"), size}};
}

QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class CliTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"), QStringLiteral("caixa um"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
    }
    Result run(const QStringList& args, const QString& input = {}) {
        return cli(args, store->settings(), input);
    }
    // Every row of every table, to show that a command changed nothing.
    QStringList snapshot() {
        return store->snapshot(
            {"OPERADOR", "GRUPOPER", "OPERGRUPOP", "FILIOPER", "PARAMSENHA", "CONTROLSENHA"});
    }
    QString trimmedCode(const QJsonValue& v) { return v.toString().trimmed(); }
};

TEST_P(CliTest, LookupPrintsTheOperatorRecord) {
    const QJsonObject o = json(run({u"lookup"_qs, u"ANA"_qs, u"--branch"_qs, u"001"_qs}));
    EXPECT_EQ(o.value(u"fields"_qs).toArray(),
              (QJsonArray{field("CDOPERADOR", "string", 20), field("NMOPERADOR", "string", 20),
                          field("CDSENHOPER", "string", 20), field("HABILITADO", "string", 1),
                          field("IDOPERATIVO", "string", 1), field("DSSENHACAIXA", "string", 100),
                          field("DTULTATUSENH", "datetime", 0), field("IDSTATUSENHA", "string", 1),
                          field("DTULTACESOPER", "datetime", 0)}));
    const QJsonArray rows = o.value(u"rows"_qs).toArray();
    ASSERT_EQ(rows.size(), 1);
    QJsonArray row = rows.at(0).toArray();
    EXPECT_EQ(trimmedCode(row.at(0)), u"ANA"_qs) << "PostgreSQL keeps the CHAR(12) blanks";
    row.removeFirst();
    EXPECT_EQ(row,
              (QJsonArray{u"Ana Souza"_qs, QString::fromLatin1(testCrypto().CriptoPlus("Senha123")),
                          u"S"_qs, u"A"_qs, u"caixa um"_qs, u"2024-01-02T10:20:30"_qs, u"A"_qs,
                          u"2024-01-02T10:20:30"_qs}));

    // Not permitted at the branch: the empty IDOPERATIVO prints as null.
    const QJsonArray other = json(run({u"lookup"_qs, u"ANA"_qs, u"--branch"_qs, u"999"_qs}))
                                 .value(u"rows"_qs)
                                 .toArray()
                                 .at(0)
                                 .toArray();
    EXPECT_EQ(other.at(3), QJsonValue(u"N"_qs));
    EXPECT_EQ(other.at(4), QJsonValue(QJsonValue::Null));
}

// A command about one operator names one the store has: a typing error is
// told, not printed as an empty result.
TEST_P(CliTest, UnknownOperatorIsAnErrorForEveryCommand) {
    for (const QStringList& args :
         {QStringList{u"lookup"_qs, u"NINGUEM"_qs}, QStringList{u"history"_qs, u"NINGUEM"_qs},
          QStringList{u"audit"_qs, u"NINGUEM"_qs}, QStringList{u"status"_qs, u"NINGUEM"_qs},
          QStringList{u"block"_qs, u"NINGUEM"_qs}, QStringList{u"unblock"_qs, u"NINGUEM"_qs}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        expectOneLineError(run(args), "there is no operator 'NINGUEM'");
    }
}

TEST_P(CliTest, HistoryPrintsNewestFirst) {
    store->addHistory(u"ANA"_qs, u"2024-01-01 08:00:00.000"_qs, u"old"_qs);
    store->addHistory(u"ANA"_qs, u"2024-03-01 08:00:00.750"_qs, u"newest"_qs);
    const QJsonObject o = json(run({u"history"_qs, u"ANA"_qs}));
    EXPECT_EQ(o.value(u"fields"_qs).toArray(),
              (QJsonArray{field("CDOPERADOR", "string", 12), field("DTALTSENHA", "datetime", 0),
                          field("CDSENHALT", "string", 20), field("IDATUCTRLSENHA", "string", 1)}));
    const QJsonArray rows = o.value(u"rows"_qs).toArray();
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QJsonArray row = rows.at(i).toArray();
        EXPECT_EQ(trimmedCode(row.at(0)), u"ANA"_qs);
        row.removeFirst();
        EXPECT_EQ(row, i == 0 ? (QJsonArray{u"2024-03-01T08:00:00"_qs, u"newest"_qs, QJsonValue()})
                              : (QJsonArray{u"2024-01-01T08:00:00"_qs, u"old"_qs, QJsonValue()}));
    }
}

TEST_P(CliTest, PolicyIsPrintedAndSet) {
    const QJsonArray fields{field("NRDIASEXPSEN", "float", 0), field("NRDIASAVISO", "float", 0),
                            field("NRALTSENHREP", "float", 0), field("CDPICTSENHA", "string", 20),
                            field("NRERROSENHA", "float", 0),  field("QTMINSISINA", "float", 0),
                            field("IDUTCTRLSEN", "string", 1)};
    QJsonObject o = json(run({u"policy"_qs}));
    EXPECT_EQ(o.value(u"fields"_qs).toArray(), fields);
    EXPECT_EQ(o.value(u"rows"_qs).toArray(),
              (QJsonArray{QJsonArray{90, 5, 3, u"XXXXXX[M1][N1]"_qs, 3, 10, u"S"_qs}}));

    o = json(run({u"policy"_qs, u"set"_qs, u"--control"_qs, u"N"_qs, u"--picture"_qs,
                  u"XXXXXXXX[M2]"_qs, u"--depth"_qs, u"5"_qs, u"--errors"_qs, u"4"_qs}));
    EXPECT_EQ(o.value(u"rows"_qs).toArray(),
              (QJsonArray{QJsonArray{90, 5, 5, u"XXXXXXXX[M2]"_qs, 4, 10, u"N"_qs}}));
    EXPECT_EQ(json(run({u"policy"_qs})), o);

    // Only what is named changes; a store without a policy row gets one.
    store->exec(u"DELETE FROM PARAMSENHA"_qs);
    EXPECT_TRUE(json(run({u"policy"_qs})).value(u"rows"_qs).toArray().isEmpty());
    o = json(run({u"policy"_qs, u"set"_qs, u"--depth"_qs, u"2"_qs}));
    EXPECT_EQ(o.value(u"rows"_qs).toArray(),
              (QJsonArray{QJsonArray{QJsonValue(), QJsonValue(), 2, QJsonValue(), QJsonValue(),
                                     QJsonValue(), u"N"_qs}}));
}

TEST_P(CliTest, InitIsIdempotentAndAddsTheDemoOnce) {
    QJsonObject o = json(run({u"init"_qs, u"--demo"_qs}));
    EXPECT_EQ(o.value(u"schema"_qs).toString(), u"present"_qs);
    EXPECT_EQ(o.value(u"siteKey"_qs).toString(), u"present"_qs);
    EXPECT_EQ(o.value(u"demo"_qs).toString(), u"added"_qs);
    const QStringList after = snapshot();
    o = json(run({u"init"_qs, u"--demo"_qs}));
    EXPECT_EQ(o.value(u"demo"_qs).toString(), u"present"_qs);
    EXPECT_EQ(snapshot(), after);

    // The demo operator, with the password the README gives, under this site's key.
    const QJsonArray demo = json(run({u"lookup"_qs, u"DEMO"_qs, u"--branch"_qs, u"001"_qs}))
                                .value(u"rows"_qs)
                                .toArray()
                                .at(0)
                                .toArray();
    EXPECT_EQ(demo.at(2).toString(), QString::fromLatin1(testCrypto().CriptoPlus("Demo2024")));
    EXPECT_EQ(demo.at(3).toString(), u"S"_qs);
}

TEST_P(CliTest, BadInputIsOneLineAndChangesNothing) {
    const QStringList before = snapshot();
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        // Operator codes, for every command that takes one.
        {{u"lookup"_qs, u"AN'A"_qs}, "quotes"},
        {{u"lookup"_qs, u"ANA\"X"_qs}, "quotes"},
        {{u"history"_qs, u"ANA;DROP"_qs}, "semicolons"},
        {{u"lookup"_qs, u"AN A"_qs}, "blanks"},
        {{u"lookup"_qs, u" ANA"_qs}, "blanks"},
        {{u"lookup"_qs, u"AN\tA"_qs}, "blanks"},
        {{u"lookup"_qs, u"ABCDEFGHIJKLM"_qs}, "longer than 12"},
        {{u"lookup"_qs, u"   "_qs}, "empty"},
        {{u"lookup"_qs, u"AN\u4E2D"_qs}, "Windows-1252"},
        {{u"check"_qs, u"ANA';--"_qs}, "quotes"},
        {{u"reset"_qs, u"ANA;"_qs}, "semicolons"},
        {{u"block"_qs, u"X' OR '1'='1"_qs}, "blanks"},
        {{u"block"_qs, u"ABCDEFGHIJKLMN"_qs}, "longer than 12"},
        {{u"lookup"_qs}, "one operator code"},
        {{u"status"_qs}, "one operator code"},
        {{u"status"_qs, u"AN'A"_qs}, "quotes"},
        {{u"blocked"_qs, u"ANA"_qs}, "takes no operator code"},
        {{u"expiring"_qs, u"--within"_qs, u"-1"_qs}, "from 0 to 3650"},
        {{u"expiring"_qs, u"--within"_qs, u"2.5"_qs}, "whole number"},
        {{u"expiring"_qs, u"--within"_qs}, "needs a value"},
        {{u"reset"_qs, u"ANA"_qs, u"--generate"_qs, u"--any"_qs}, "does not go with it"},
        {{u"history"_qs, u"ANA"_qs, u"BIA"_qs}, "one operator code"},
        // Commands and options.
        {{u"purge"_qs}, "unknown command"},
        {{u"lookup"_qs, u"ANA"_qs, u"--filial"_qs, u"1"_qs}, "unknown option"},
        {{u"lookup"_qs, u"ANA"_qs, u"--branch"_qs}, "needs a value"},
        {{u"policy"_qs, u"drop"_qs}, "unknown policy command"},
        {{u"policy"_qs, u"set"_qs}, "needs --control"},
        {{u"policy"_qs, u"set"_qs, u"--control"_qs, u"X"_qs}, "S or N"},
        {{u"policy"_qs, u"set"_qs, u"--depth"_qs, u"tres"_qs}, "number"},
        {{u"policy"_qs, u"set"_qs, u"--picture"_qs, u"XXXXXXXXXXXXXXXXXXXXX"_qs}, "20"},
        {{u"param-file"_qs, u"--branch"_qs, u"001"_qs}, "needs --branch and --schema"},
        {{u"param-file"_qs, u"--branch"_qs, u"001"_qs, u"--schema"_qs, u"\u4E2D"_qs},
         "Windows-1252"},
        // Store addresses.
        {{u"--store"_qs, u"mysql://caixa:Segredo1@h/db"_qs, u"lookup"_qs, u"ANA"_qs},
         "malformed connection string"},
        {{u"--store"_qs, u"postgresql://caixa:Segredo1@h"_qs, u"lookup"_qs, u"ANA"_qs},
         "malformed connection string"},
        {{u"--store"_qs, u"postgresql://caixa:Segredo1@127.0.0.1:1/senhas"_qs, u"history"_qs,
          u"ANA"_qs},
         "cannot connect"},
        {{u"--store"_qs, u"postgresql://caixa:Segredo1@/senhas?host=/nonexistent"_qs, u"policy"_qs},
         "cannot connect"},
        // Input of any length comes back cut, on one short line.
        {{u"--store"_qs, u"sqlite:/"_qs + QString(128 * 1024, u'x'), u"policy"_qs}, "(cut)"},
        {{u"--store"_qs, u"mysql://"_qs + QString(128 * 1024, u'x'), u"policy"_qs},
         "malformed connection string"},
        {{QString(128 * 1024, u'x')}, "unknown command"},
        // No command: one line pointing at the help.
        {{}, "--help"},
        {{u"--store"_qs, u""_qs}, "no command given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').left(200).toStdString());
        const Result r = run(c.args, u"Segredo1\n"_qs);
        expectOneLineError(r, c.says);
        EXPECT_LE(r.err.size(), 530) << "one short line";
        EXPECT_FALSE(r.err.contains(u"Segredo"_qs)) << r.err.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_P(CliTest, StoreWithoutTheSchemaIsNamed) {
    for (const char* t :
         {"CONTROLSENHA", "FILIOPER", "OPERGRUPOP", "PARAMSENHA", "GRUPOPER", "OPERADOR"}) {
        store->exec(QStringLiteral("DROP TABLE ") + QLatin1String(t));
    }
    for (const QStringList& args :
         {QStringList{u"lookup"_qs, u"ANA"_qs}, QStringList{u"history"_qs, u"ANA"_qs},
          QStringList{u"policy"_qs}, QStringList{u"policy"_qs, u"set"_qs, u"--depth"_qs, u"1"_qs},
          QStringList{u"block"_qs, u"ANA"_qs}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        expectOneLineError(run(args), "no password-control tables");
    }
    EXPECT_TRUE(json(run({u"init"_qs})).value(u"schema"_qs) == u"created"_qs);
}

TEST_P(CliTest, ParamFileIsARecordSetFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"PARAMETROSQEL.CDS"_qs);
    const QJsonObject o =
        json(run({u"param-file"_qs, u"--branch"_qs, u"001"_qs, u"--schema"_qs, u"QEL"_qs,
                  u"--picture"_qs, u"XXXXXX[M1]"_qs, u"--out"_qs, path}));
    EXPECT_EQ(o.value(u"file"_qs).toString(), QFileInfo(path).absoluteFilePath());
    store::RecordSet rs;
    rs.loadFromFile(path);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.asString(u"CDFILIAL"), "001");
    EXPECT_EQ(rs.asString(u"IDESQUEMA"), "QEL");
    EXPECT_EQ(rs.asString(u"CDPICTSENHA"), "XXXXXX[M1]");

    // 8-bit text survives; a file without a picture reads an empty one.
    json(run({u"param-file"_qs, u"--branch"_qs, u"Filial S\u00E3o Jo\u00E3o"_qs, u"--schema"_qs,
              u"QEL"_qs, u"--out"_qs, path}));
    rs.loadFromFile(path);
    EXPECT_EQ(rs.asString(u"CDFILIAL"), "Filial S\xE3o Jo\xE3o");
    EXPECT_EQ(rs.asString(u"CDPICTSENHA"), "");
}

CS_BOTH_STORES(CliTest);

// ---- the embedded store's file ----

class CliFileTest : public ::testing::Test {
protected:
    QString config() const { return dir.filePath(u"config"_qs); }
    QString data() const { return dir.filePath(u"data"_qs); }
    host::HostSettings settings() const { return host::HostSettings::at(config(), data()); }
    QTemporaryDir dir;
};

TEST_F(CliFileTest, InitCreatesTheDefaultStoreAndAPrivateSiteKeyOnce) {
    const QString storePath = data() + u"/controlesenha.db"_qs;
    const QString keyPath = config() + u"/site.key"_qs;
    QJsonObject o = json(cli({u"init"_qs}, settings()));
    EXPECT_EQ(o.value(u"schema"_qs).toString(), u"created"_qs);
    EXPECT_EQ(o.value(u"siteKey"_qs).toString(), u"created"_qs);
    EXPECT_EQ(o.value(u"store"_qs).toString(), u"sqlite:"_qs + storePath);
    EXPECT_TRUE(QFileInfo(storePath).isFile());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    QFile key(keyPath);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray keyText = key.readAll().trimmed();

    const Result again = cli({u"init"_qs, u"--demo"_qs}, settings());
    o = json(again);
    EXPECT_EQ(o.value(u"schema"_qs).toString(), u"present"_qs);
    EXPECT_EQ(o.value(u"siteKey"_qs).toString(), u"present"_qs);
    key.seek(0);
    EXPECT_EQ(key.readAll().trimmed(), keyText) << "never replaced";
    // The key is never printed, whole or in part.
    for (const Result& r : {again, cli({u"lookup"_qs, u"DEMO"_qs}, settings())}) {
        EXPECT_FALSE(r.out.contains(QString::fromLatin1(keyText.left(16)), Qt::CaseInsensitive));
        EXPECT_FALSE(r.out.contains(QString::fromLatin1(keyText.right(16)), Qt::CaseInsensitive));
    }
}

TEST_F(CliFileTest, MissingStoreFileIsNamedAndNotCreated) {
    const QString path = data() + u"/loja.db"_qs;
    for (const char* command : {"lookup", "history", "policy", "block"}) {
        SCOPED_TRACE(command);
        QStringList args{u"--store"_qs, u"sqlite:"_qs + path, QString::fromLatin1(command)};
        if (qstrcmp(command, "policy") != 0) args << u"ANA"_qs;
        const Result r = cli(args, settings());
        expectOneLineError(r, "does not exist");
        EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(data()));
}

// Root ignores file modes: the tool runs as an unprivileged user in a child.
TEST_F(CliFileTest, ReadOnlyStoreFileIsNamedAndUnchanged) {
    const QString path = data() + u"/loja.db"_qs;
    const QString url = u"sqlite:"_qs + path;
    json(cli({u"--store"_qs, url, u"init"_qs, u"--demo"_qs}, settings()));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(config()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = digestOf(path);
    for (const QStringList& args :
         {QStringList{u"lookup"_qs, u"DEMO"_qs}, QStringList{u"block"_qs, u"DEMO"_qs},
          QStringList{u"policy"_qs, u"set"_qs, u"--depth"_qs, u"9"_qs},
          QStringList{u"init"_qs, u"--demo"_qs}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const std::string reply = runUnprivileged([&] {
            const Result r = cli(QStringList{u"--store"_qs, url} + args, settings());
            return QString(QString::number(r.status) + u'|' + r.out + u'|' + r.err).toStdString();
        });
        const QStringList parts = QString::fromStdString(reply).split(u'|');
        ASSERT_EQ(parts.size(), 3) << reply;
        expectOneLineError({parts[0].toInt(), parts[1], parts[2]}, "read-only");
        EXPECT_TRUE(parts[2].contains(path)) << reply;
    }
    EXPECT_EQ(digestOf(path), before);
}

// Every file of a folder and the digest of its bytes.
QMap<QString, QByteArray> folderState(const QString& folder) {
    QMap<QString, QByteArray> state;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        state.insert(name, digestOf(QDir(folder).filePath(name)).toHex());
    }
    return state;
}

// Another program's database. In write-ahead mode its files are copied while
// its writer is open, with checkpoints off, so its rows are only in its -wal file.
void makeForeignDatabase(const QString& path, bool wal) {
    QTemporaryDir elsewhere;
    const QString from = wal ? elsewhere.filePath(u"agenda.db"_qs) : path;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(from).constData(), &db), SQLITE_OK);
    if (wal) {
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr,
                     nullptr, nullptr);
    }
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE AGENDA (DIA TEXT); INSERT INTO AGENDA VALUES ('x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    if (wal) {
        for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs}) {
            EXPECT_TRUE(QFile::copy(from + suffix, path + suffix));
        }
    }
    sqlite3_close(db);
}

QString sqliteAddress(bool odbc, const QString& path) {
    return odbc ? u"odbc:Driver=SQLite3;Database=%1;Timeout=10000;JournalMode=WAL"_qs.arg(path)
                : u"sqlite:"_qs + path;
}

// init makes a store only in a new or empty file: another program's database
// is refused in one line and left as it was, the -wal file that holds its
// last rows included, and no site key is made for it.
TEST_F(CliFileTest, InitRefusesAnotherProgramsDatabaseUntouched) {
    for (const bool odbc : {false, true}) {
        for (const bool wal : {false, true}) {
            SCOPED_TRACE(std::string(odbc ? "odbc" : "sqlite") + (wal ? ", write-ahead" : ""));
            QTemporaryDir folder;
            const QString path = folder.filePath(u"agenda.db"_qs);
            makeForeignDatabase(path, wal);
            const QMap<QString, QByteArray> before = folderState(folder.path());
            const Result r =
                cli({u"--store"_qs, sqliteAddress(odbc, path), u"init"_qs}, settings());
            expectOneLineError(r, "init makes a store only in a new or empty file");
            EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
            EXPECT_EQ(folderState(folder.path()), before);
            EXPECT_FALSE(QFileInfo::exists(config() + u"/site.key"_qs));
        }
    }
}

// The store init makes, in a new file or an empty one made beforehand
// (touch), is its owner's only, whatever the umask and however it is reached.
TEST_F(CliFileTest, InitMakesTheStoreItsOwnersOnly) {
    for (const bool odbc : {false, true}) {
        for (const bool empty : {false, true}) {
            SCOPED_TRACE(std::string(odbc ? "odbc" : "sqlite") + (empty ? ", empty file" : ""));
            QTemporaryDir folder;
            const QString path = folder.filePath(u"loja.db"_qs);
            const mode_t umaskBefore = ::umask(0);
            if (empty) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
            }
            const Result r =
                cli({u"--store"_qs, sqliteAddress(odbc, path), u"init"_qs}, settings());
            ::umask(umaskBefore);
            EXPECT_EQ(json(r).value(u"schema"_qs).toString(), u"created"_qs);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
    }
    // A folder init makes for the store is its owner's too.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"nova/loja.db"_qs);
    const mode_t umaskBefore = ::umask(0);
    const Result r = cli({u"--store"_qs, u"sqlite:"_qs + path, u"init"_qs}, settings());
    ::umask(umaskBefore);
    EXPECT_EQ(json(r).value(u"schema"_qs).toString(), u"created"_qs);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(u"nova"_qs)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A store, its folder, the configuration folder or the site key that others
// may read or change is refused in one line that says how to fix it, and
// nothing is written. Modes are looked at, not tried: this holds for root too.
TEST_F(CliFileTest, FilesOthersMayReachAreRefusedWithTheFix) {
    json(cli({u"init"_qs, u"--demo"_qs}, settings()));
    const QString store = data() + u"/controlesenha.db"_qs;
    const QString key = config() + u"/site.key"_qs;
    const struct {
        QString path;
        mode_t mode;
        mode_t restore;
        QString says;
    } cases[] = {
        {config(), 0777, 0700, u"chmod go-w "_qs + config()},
        {key, 0660, 0600, u"chmod 600 "_qs + key},
        {store, 0644, 0600, u"chmod 600 "_qs + store},
        {data(), 0777, 0700, u"chmod go-w "_qs + data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.mode), 0);
        const QMap<QString, QByteArray> before = folderState(data());
        for (const QStringList& args :
             {QStringList{u"lookup"_qs, u"DEMO"_qs}, QStringList{u"init"_qs}}) {
            SCOPED_TRACE(args.join(u' ').toStdString());
            expectOneLineError(cli(args, settings()), c.says.toUtf8().constData());
        }
        EXPECT_EQ(folderState(data()), before);
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.restore), 0);
    }
    EXPECT_EQ(cli({u"lookup"_qs, u"DEMO"_qs}, settings()).status, 0);
}

}  // namespace
}  // namespace cs::test
