// The store's care through the tool and the service: a backup taken while
// another terminal changes passwords and restored with every change it
// reported, the refusals of backup and restore (nothing changed), the copies'
// modes, `doctor` finding each fault planted by hand, and a plain path as an
// SQLite store's address.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "service/Operations.h"
#include "service/PasswordState.h"
#include "service/StoreCare.h"
#include "store/ConnectionString.h"
#include "store/Cp1252.h"
#include "store/DataPacket.h"
#include "tests/service/OtherTerminal.h"
#include "tests/support/CliRun.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::FindingCode;

// The figures a backup or restore reports: from its JSON object, or from
// the numbers of its sentence after the file's name.
struct Figures {
    qint64 operators = -1, history = -1, events = -1;
};
Figures figuresOf(const QString& out) {
    const QString line = out.trimmed();
    if (line.startsWith(u'{')) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        return {o.value(u"operators").toInteger(-1), o.value(u"history").toInteger(-1),
                o.value(u"events").toInteger(-1)};
    }
    const QString tail = line.mid(line.indexOf(QStringLiteral(": ")) + 2);
    QList<qint64> n;
    static const QRegularExpression number(QStringLiteral("\\b(\\d+)\\b"));
    for (auto it = number.globalMatch(tail); it.hasNext();) n << it.next().captured(1).toLongLong();
    if (n.size() < 3) return {};
    return {n[0], n[1], n[2]};
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

QString storePath(const TestStore& s) {
    return store::ConnectionString::parse(s.nativeUrl()).path;
}

QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Runs statements on an SQLite file of the test's own.
void sqliteExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* why = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &why), SQLITE_OK) << (why ? why : "");
    sqlite3_free(why);
    sqlite3_close(db);
}

QString password(int i) {
    return QStringLiteral("Senha%1Ab").arg(i);
}

class CareTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha0Ab", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Bia12345", 1);
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3.0, 3.0);
        // Changed today: no password is past its expiry.
        store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = ?"), {nowText()});
    }
    Result run(const QStringList& args, const QString& input = {}) {
        return cli(args, store->settings(), input);
    }
    qint64 count(const char* table) {
        return store->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toLongLong();
    }
    QStringList snapshot() {
        return store->snapshot({"OPERADOR", "OPERGRUPOP", "FILIOPER", "PARAMSENHA", "CONTROLSENHA",
                                "EVENTOSENHA", "CHAVESITE"});
    }
    // The files beside the store, the store's own and SQLite's aside.
    QStringList besideStore() {
        const QFileInfo f(storePath(*store));
        QStringList out;
        for (const QString& name : QDir(f.absolutePath()).entryList(QDir::Files)) {
            if (!name.startsWith(f.fileName()) || name == f.fileName() || name.endsWith(u"-wal") ||
                name.endsWith(u"-shm")) {
                continue;
            }
            out << name;
        }
        return out;
    }
};

class CareSqliteTest : public CareTest {};

// Another terminal changes ANA's password in a loop while the backup is
// taken. The copy is one moment of the store: every change committed before
// it began is in it, none after it ended, and each change's history row and
// event came together. Restored, the store holds exactly what the backup
// reported, ANA's password is the one of the last change it reported, and
// the store as it was is kept beside it, private.
TEST_P(CareSqliteTest, BackupDuringChangesRestoresEveryReportedChange) {
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    std::string failure;
    std::thread terminal([&] {
        try {
            auto other = store->dataModule();
            const service::Actor actor = service::Actor::thisTerminal();
            for (int i = 1; !stop; ++i) {
                const auto r = service::changePassword(*other, "ANA", password(i - 1).toStdString(),
                                                       password(i).toStdString(), actor);
                if (r != service::ChangeResult::Changed) throw std::runtime_error("not changed");
                ++committed;
            }
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    while (committed < 5 && failure.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const QString copy = store->settings().configDir() + u"/../copia.db"_qs;
    const int before = committed;
    const Result backup = run({u"backup"_qs, copy});
    const int after = committed;
    while (committed < after + 3 && failure.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    terminal.join();
    ASSERT_EQ(failure, std::string());
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    EXPECT_EQ(backup.out.count(u'\n'), 1) << backup.out.toStdString();
    const Figures reported = figuresOf(backup.out);
    EXPECT_EQ(reported.operators, 2);
    EXPECT_GE(reported.history, before);
    EXPECT_LE(reported.history, after);
    EXPECT_EQ(reported.events, reported.history);  // one `changed` event per change
    EXPECT_EQ(modeOf(copy), 0600);
    EXPECT_FALSE(QFileInfo::exists(copy + u"-wal"_qs));
    EXPECT_EQ(
        store->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO = 'backup'"_qs).toInt(), 1);

    const QStringList liveBefore = snapshot();
    const Result restore = run({u"restore"_qs, copy});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    const Figures restored = figuresOf(restore.out);
    EXPECT_EQ(restored.history, reported.history);
    EXPECT_EQ(count("CONTROLSENHA"), reported.history);
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO = 'changed'"_qs)
                  .toLongLong(),
              reported.history);
    EXPECT_EQ(
        store->scalar(u"SELECT TPEVENTO FROM EVENTOSENHA ORDER BY NREVENTO DESC"_qs).toString(),
        u"restored"_qs);
    EXPECT_EQ(
        store->scalar(u"SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = 'ANA'"_qs).toString(),
        QString::fromLatin1(
            testCrypto().CriptoPlus(password(static_cast<int>(reported.history)).toStdString())));
    // The store as it was, kept beside it and named in the line.
    const QStringList kept = besideStore();
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    const QString keptPath = QFileInfo(storePath(*store)).absolutePath() + u'/' + kept.front();
    EXPECT_TRUE(restore.out.contains(keptPath)) << restore.out.toStdString();
    EXPECT_EQ(modeOf(keptPath), 0600);
    EXPECT_EQ(store::inspectStoreFile(keptPath).contents.historyRows,
              liveBefore.filter(u"CONTROLSENHA:"_qs).size());

    // A terminal that was open all along reads the restored store.
    const store::DataPacket history =
        store::DataPacket::decode(service::passwordHistory(*rdm, "ANA"));
    EXPECT_EQ(static_cast<qint64>(history.rows.size()), reported.history);
}

// A file that is not a store of this site is refused in one line, and
// nothing changes: not the store, not a file beside it.
TEST_P(CareSqliteTest, RestoreRefusesWhatIsNotOurStore) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"copia.db"_qs);
    ASSERT_EQ(run({u"backup"_qs, copy}).status, 0);
    const auto copyWith = [&](const QString& name, const char* sql) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(copy, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqliteExec(path, sql);
        return path;
    };
    const auto written = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString other = dir.filePath(u"outro.db"_qs);
    sqliteExec(other, "CREATE TABLE VENDAS (ID INTEGER)");
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing", dir.filePath(u"nada.db"_qs)},
        {"a folder", dir.path()},
        {"not SQLite", written(u"texto.db"_qs, "CDOPERADOR;CDSENHOPER\nANA;x\n")},
        {"an SQLite header and nothing more",
         written(u"cabecalho.db"_qs, QByteArray("SQLite format 3", 16))},
        {"another program's database", other},
        {"an earlier schema", copyWith(u"antigo.db"_qs, "DROP TABLE EVENTOSENHA")},
        {"another site key",
         copyWith(u"outra-chave.db"_qs,
                  "UPDATE CHAVESITE SET DSIMPRESSAO = "
                  "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'")},
        {"no site key", copyWith(u"sem-chave.db"_qs, "DELETE FROM CHAVESITE")},
        {"the store itself", storePath(*store)},
    };
    const QStringList before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run({u"restore"_qs, c.path});
        expectOneLineError(r, "");
        EXPECT_TRUE(r.err.contains(QFileInfo(c.path).fileName())) << r.err.toStdString();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(besideStore(), QStringList());
    }
}

// A copy taken before an upgrade, whose trail knows fewer kinds of event,
// is brought up to date as it is put back: its `restored` event is recorded.
TEST_P(CareSqliteTest, RestoreBringsAnEarlierTrailUpToDate) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"antes.db"_qs);
    ASSERT_EQ(run({u"backup"_qs, copy}).status, 0);
    sqliteExec(copy,
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, ', "
               "''backup'', ''restored''', '') WHERE name = 'EVENTOSENHA'; PRAGMA "
               "writable_schema = OFF;");
    const Result r = run({u"restore"_qs, copy});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(
        store->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO = 'restored'"_qs).toInt(),
        1);
    EXPECT_EQ(run({u"doctor"_qs}).status, 0);
}

// A backup never replaces a file, and is private whatever the umask.
TEST_P(CareSqliteTest, BackupIsPrivateAndNeverReplacesAFile) {
    QTemporaryDir dir;
    const QString taken = dir.filePath(u"existente.db"_qs);
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const Result r = run({u"backup"_qs, taken});
    expectOneLineError(r, "existente.db");
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA"_qs).toInt(), 0);

    const mode_t old = ::umask(0);
    const Result open = run({u"backup"_qs, dir.filePath(u"nova.db"_qs)});
    ::umask(old);
    ASSERT_EQ(open.status, 0) << open.err.toStdString();
    EXPECT_EQ(modeOf(dir.filePath(u"nova.db"_qs)), 0600);
    // A folder that does not exist: one line, no file.
    expectOneLineError(run({u"backup"_qs, dir.filePath(u"falta/nova.db"_qs)}), "falta");
}

INSTANTIATE_TEST_SUITE_P(, CareSqliteTest, ::testing::Values(StoreKind::Sqlite), KindName());

// A store that is not an SQLite file is copied and put back with its
// server's own tools: one line that says which, nothing written.
class CareElsewhereTest : public CareTest {};

TEST_P(CareElsewhereTest, OnlySqliteStoresAreCopiedByTheTool) {
    QTemporaryDir dir;
    const char* tool = throughOdbc(GetParam()) ? "ODBC" : "pg_dump";
    expectOneLineError(run({u"backup"_qs, dir.filePath(u"copia.db"_qs)}), tool);
    expectOneLineError(run({u"restore"_qs, dir.filePath(u"copia.db"_qs)}),
                       throughOdbc(GetParam()) ? "ODBC" : "pg_restore");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"copia.db"_qs)));
    EXPECT_EQ(store->scalar(u"SELECT COUNT(*) FROM EVENTOSENHA"_qs).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(, CareElsewhereTest,
                         ::testing::Values(StoreKind::Postgres, StoreKind::OdbcSqlite,
                                           StoreKind::OdbcPostgres),
                         KindName());

// ---- doctor ----

class DoctorTest : public CareTest {
protected:
    std::vector<FindingCode> findings() {
        const auto address = store::ConnectionString::parse(store->url());
        std::optional<QString> path;
        if (address.backend == store::Backend::Sqlite) path = address.path;
        std::vector<FindingCode> out;
        bool keyReadable = true;
        for (const auto& f : service::fileFindings(store->settings(), path)) {
            out.push_back(f.code);
            keyReadable = keyReadable && f.code != FindingCode::SiteKeyMissing &&
                          f.code != FindingCode::SiteKeyExposed &&
                          f.code != FindingCode::ConfigFolderExposed;
        }
        for (const auto& f :
             service::storeFindings(*rdm, keyReadable, service::Actor::administrator())) {
            out.push_back(f.code);
        }
        return out;
    }
    QString configDir() { return store->settings().configDir(); }
    QString siteKey() { return store->settings().siteKeyFile(); }
};

// Each fault planted by hand is found, and only it; a clean store gives none.
TEST_P(DoctorTest, FindsEachPlantedFault) {
    const bool sqlite = engineOf(GetParam()) == StoreKind::Sqlite;
    const bool files = GetParam() == StoreKind::Sqlite;
    const auto chmod = [](const QString& path, int mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    };
    const struct Case {
        const char* name;
        bool applies;
        std::function<void()> plant;
        std::function<void()> undo;  // what the fixture's removal needs back
        std::vector<FindingCode> expected;
    } cases[] = {
        {"nothing", true, [] {}, [] {}, {}},
        {"an operator whose only group is not marked main",
         true,
         [&] {
             store->addGroup(2, QStringLiteral("S"));
             store->addOperator(u"CAIO"_qs, u"Caio"_qs, "Caio1234", 0);
             store->addMembership(u"CAIO"_qs, 2, u"N"_qs);
             store->exec(u"UPDATE OPERADOR SET DTULTATUSENH = ?"_qs, {nowText()});
         },
         [] {},
         {FindingCode::NoMainGroup}},
        {"an operator without a branch",
         true,
         [&] { store->exec(u"DELETE FROM FILIOPER WHERE CDOPERADOR = 'BIA'"_qs); },
         [] {},
         {FindingCode::NoBranch}},
        {"no policy",
         true,
         [&] { store->exec(u"DELETE FROM PARAMSENHA"_qs); },
         [] {},
         {FindingCode::NoPolicy}},
        {"no limit of wrong attempts",
         true,
         [&] { store->setPolicy(u"S"_qs, u"XXXXXX[M1][N1]"_qs, 3.0, QVariant()); },
         [] {},
         {FindingCode::BlockingOff}},
        {"no history depth",
         true,
         [&] { store->setPolicy(u"S"_qs, u"XXXXXX[M1][N1]"_qs, 0.0, 3.0); },
         [] {},
         {FindingCode::HistoryOff}},
        {"a password past its expiry",
         true,
         [&] {
             store->exec(
                 u"UPDATE OPERADOR SET DTULTATUSENH = '2024-01-02 10:20:30.000' WHERE "
                 "CDOPERADOR = 'ANA'"_qs);
         },
         [] {},
         {FindingCode::PasswordExpired}},
        {"no fingerprint",
         true,
         [&] { store->exec(u"DELETE FROM CHAVESITE"_qs); },
         [] {},
         {FindingCode::NoFingerprint}},
        {"another site key's fingerprint",
         true,
         [&] { store->exec(u"UPDATE CHAVESITE SET DSIMPRESSAO = ?"_qs, {QString(64, u'a')}); },
         [] {},
         {FindingCode::ForeignSiteKey}},
        {"a table of this schema missing",
         true,
         [&] { store->exec(u"DROP TABLE SENHAWEB"_qs); },
         [] {},
         {FindingCode::SchemaOutdated}},
        {"an index that no longer matches its table",
         sqlite && !throughOdbc(GetParam()),
         [&] {
             // On the history, which no check of the doctor reads through it.
             store->addHistory(u"ANA"_qs, u"2024-01-02 10:20:30.000"_qs, u"x"_qs);
             RawConnection raw(*store);
             raw.exec(
                 "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX "
                 "CONTROLSENHA_OPERADOR_DATA ON CONTROLSENHA (DTALTSENHA, CDOPERADOR)' WHERE "
                 "name = 'CONTROLSENHA_OPERADOR_DATA'; PRAGMA writable_schema = OFF;");
             rdm->adcControleSenha.setConnected(false);
         },
         [] {},
         {FindingCode::IntegrityFault}},
        {"a store file others may read",
         files,
         [&] { chmod(storePath(*store), 0644); },
         [&] { chmod(storePath(*store), 0600); },
         {FindingCode::StoreFileExposed}},
        {"a store folder others may write",
         files,
         [&] { chmod(QFileInfo(storePath(*store)).absolutePath(), 0770); },
         [&] { chmod(QFileInfo(storePath(*store)).absolutePath(), 0700); },
         {FindingCode::StoreFolderExposed}},
        {"a configuration folder others may write",
         true,
         [&] { chmod(configDir(), 0777); },
         [&] { chmod(configDir(), 0700); },
         {FindingCode::ConfigFolderExposed}},
        {"a site key others may read",
         true,
         [&] { chmod(siteKey(), 0604); },
         [&] { chmod(siteKey(), 0600); },
         {FindingCode::SiteKeyExposed}},
        {"no site key",
         true,
         [&] { QFile::remove(siteKey()); },
         [] {},
         {FindingCode::SiteKeyMissing}},
    };
    for (const Case& c : cases) {
        if (!c.applies) continue;
        SCOPED_TRACE(c.name);
        // Each case on a store of its own, set up as SetUp does.
        TearDown();
        SetUp();
        c.plant();
        std::vector<FindingCode> found;
        try {
            found = findings();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not checked: " << e.what();
        }
        EXPECT_EQ(found, c.expected);
        c.undo();
    }
}

// Disabled operators who still hold branches; the codes of the disabled come
// from the caller.
TEST_P(DoctorTest, FindsDisabledOperatorsHoldingBranches) {
    store->addOperator(u"CAIO"_qs, u"Caio"_qs, "Caio1234", 1, QString());
    const struct {
        std::vector<std::string> disabled;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {}},
        {{"CAIO"}, {}},
        {{"CAIO", "BIA"}, {"BIA"}},
        {{"ANA", "BIA", "ZECA"}, {"ANA", "BIA"}},
    };
    for (const auto& c : cases) {
        const auto f = service::disabledHoldingBranches(*rdm, c.disabled);
        if (c.expected.empty()) {
            EXPECT_FALSE(f.has_value());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->code, FindingCode::DisabledHoldsBranch);
        EXPECT_EQ(f->operators, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(, DoctorTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres,
                                           StoreKind::OdbcSqlite),
                         KindName());

// The tool's exit status: 0 and one line for a clean store, 1 and a line per
// finding, 2 when the store cannot be checked (the findings made before it
// still shown).
TEST_P(CareSqliteTest, DoctorSaysByItsStatusWhatItFound) {
    const Result clean = run({u"doctor"_qs});
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_EQ(clean.out.count(u'\n'), 1);

    store->exec(u"DELETE FROM FILIOPER WHERE CDOPERADOR = 'BIA'"_qs);
    store->exec(u"DELETE FROM PARAMSENHA"_qs);
    const Result two = run({u"doctor"_qs});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.out.count(u'\n'), 2) << two.out.toStdString();
    EXPECT_TRUE(two.out.contains(u"BIA"_qs));
    EXPECT_TRUE(two.err.isEmpty());

    // Others may read the store: it is not opened, the finding is still said.
    ::chmod(QFile::encodeName(storePath(*store)).constData(), 0644);
    const Result exposed = run({u"doctor"_qs});
    ::chmod(QFile::encodeName(storePath(*store)).constData(), 0600);
    EXPECT_EQ(exposed.status, 2);
    EXPECT_EQ(exposed.out.count(u'\n'), 1);
    EXPECT_TRUE(exposed.out.contains(storePath(*store))) << exposed.out.toStdString();
    EXPECT_EQ(exposed.err.count(u'\n'), 1) << exposed.err.toStdString();
}

// ---- a plain path ----

// An absolute or ./relative path is an SQLite store; a bare name or a folder
// is refused in one line.
TEST_P(CareSqliteTest, PlainPathIsAnSqliteStore) {
    const QString path = storePath(*store);
    const host::HostSettings plain = store->settings().withStore(path);
    const Result policy = cli({u"policy"_qs}, plain);
    EXPECT_EQ(policy.status, 0) << policy.err.toStdString();
    const Result option = cli({u"--store"_qs, path, u"policy"_qs}, store->settings());
    EXPECT_EQ(option.status, 0) << option.err.toStdString();

    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(path).absolutePath()));
    const Result relative = cli(
        {u"--store"_qs, u"./"_qs + QFileInfo(path).fileName(), u"policy"_qs}, store->settings());
    const Result bare =
        cli({u"--store"_qs, QFileInfo(path).fileName(), u"policy"_qs}, store->settings());
    QDir::setCurrent(cwd);
    EXPECT_EQ(relative.status, 0) << relative.err.toStdString();
    expectOneLineError(bare, "./relative/path");
    expectOneLineError(
        cli({u"--store"_qs, QFileInfo(path).absolutePath(), u"policy"_qs}, store->settings()),
        "not a file");
}

}  // namespace
}  // namespace cs::test
