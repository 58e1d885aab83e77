// The store connection: transactions, reconnection, prepared statements,
// cursors, operator-code comparison and the failures of opening a store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <utility>

#include "host/Qel_morvane.h"
#include "service/Srv_rev00015.h"
#include "store/Error.h"
#include "store/RecordSet.h"
#include "store/Schema.h"
#include "tests/support/TestStore.h"
#include "tests/support/Unprivileged.h"

namespace cs::test {
namespace {

using service::TrdmControleSenha;

// Statements the store holds prepared for this connection's session; -1
// through ODBC, whose driver keeps them its own way.
int preparedStatements(store::Connection& c) {
    c.releaseCursor();
    if (c.backend() == store::Backend::Odbc) return -1;
    if (c.backend() == store::Backend::Sqlite) {
        int n = 0;
        sqlite3* h = c.sqliteHandle();
        for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s != nullptr;
             s = sqlite3_next_stmt(h, s)) {
            ++n;
        }
        return n;
    }
    const Variant n = c.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements"));
    return n.isNumber() ? n.asInt() : -1;
}

// True while one of the connection's SQLite statements is still stepping,
// which holds a read snapshot; PostgreSQL reads whole results, and only an
// open transaction would hold one.
bool holdsReadSnapshot(store::Connection& c) {
    if (c.backend() != store::Backend::Sqlite) return c.inTransaction();
    sqlite3* h = c.sqliteHandle();
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s != nullptr;
         s = sqlite3_next_stmt(h, s)) {
        if (sqlite3_stmt_busy(s)) return true;
    }
    return false;
}

// Collects the Qt warnings (driver complaints) issued while it lives.
class WarningCapture {
public:
    WarningCapture() { previous_ = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) messages() << text;
    }
    QtMessageHandler previous_;
};

store::RecordSet load(const Variant& v) {
    EXPECT_TRUE(v.isPacket()) << (v.isString() ? v.asString() : "not a packet");
    store::RecordSet rs;
    if (v.isPacket()) rs.setData(v);
    return rs;
}

class ConnectionTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
    }

    // One history row through the module's own command.
    void insertHistory(const char* encoded) {
        store::Command& ins = rdm->acmInsControlSenha;
        ins.setParam(u"P_CDOPERADOR", Variant("ANA"));
        ins.setParam(u"P_DTALTSENHA", Variant(45351.75));
        ins.setParam(u"P_CDSENHALT", Variant(encoded));
        ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
        ins.execute();
    }
    int historyRows() {
        return store->scalar(QStringLiteral("SELECT COUNT(*) FROM CONTROLSENHA")).toInt();
    }
};

TEST_P(ConnectionTest, TransactionsAreFlat) {
    const struct {
        const char* what;
        bool commit;
        int rowsAfter;
    } cases[] = {{"commit", true, 2}, {"rollback", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->exec(QStringLiteral("DELETE FROM CONTROLSENHA"));
        rdm->StartTrans();
        ASSERT_TRUE(rdm->adcControleSenha.inTransaction());
        insertHistory("first");
        rdm->StartTrans();  // joins the open one
        insertHistory("second");
        EXPECT_EQ(historyRows(), 0) << "nothing is visible before the end";
        c.commit ? rdm->CommitTrans() : rdm->RollbackTrans();
        EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
        EXPECT_EQ(historyRows(), c.rowsAfter) << "one end covers everything since the first begin";
    }
}

TEST_P(ConnectionTest, TransactionOpenedOutsideTheModuleIsJoined) {
    rdm->adcControleSenha.execute(onSqlite(GetParam()) ? QStringLiteral("BEGIN")
                                                       : QStringLiteral("START TRANSACTION"));
    EXPECT_NO_THROW(rdm->StartTrans());
    insertHistory("joined");
    rdm->CommitTrans();
    EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
    EXPECT_EQ(historyRows(), 1);
}

TEST_P(ConnectionTest, EndingNoTransactionDoesNothing) {
    insertHistory("kept");  // its own, already committed
    EXPECT_NO_THROW(rdm->CommitTrans());
    EXPECT_NO_THROW(rdm->RollbackTrans());
    EXPECT_NO_THROW(rdm->RollbackTrans());
    EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
    EXPECT_EQ(historyRows(), 1);
}

TEST_P(ConnectionTest, EveryConnectFetchesTheConnectionStringAgain) {
    TestStore other(GetParam());
    other.addGroup(1, QStringLiteral("S"));
    other.addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Senha123", 1);

    QTemporaryDir config;
    const auto pointTo = [&](const QString& url) {
        QFile f(config.filePath(QStringLiteral("controlesenha.conf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[store]\nurl=" + url.toUtf8() + '\n');
    };
    const auto found = [](TrdmControleSenha& m, const char* code) {
        return load(service::getValOperador(m, QString::fromLatin1(code), QStringLiteral("001")))
            .recordCount();
    };

    pointTo(store->url());
    TrdmControleSenha m(
        host::HostSettings::at(config.path(), config.filePath(QStringLiteral("data"))));
    m.adcControleSenha.setConnected(true);
    EXPECT_EQ(found(m, "ANA"), 1);

    pointTo(other.url());
    m.adcControleSenha.setConnected(true);  // open already: nothing happens
    EXPECT_EQ(found(m, "ANA"), 1);

    m.adcControleSenha.setConnected(false);
    EXPECT_FALSE(m.adcControleSenha.connected());
    m.adcControleSenha.setConnected(true);
    EXPECT_EQ(found(m, "BIA"), 1) << "the new string is used";
    EXPECT_EQ(found(m, "ANA"), 0);
}

TEST_P(ConnectionTest, StatementsArePreparedOncePerConnection) {
    store::Connection& c = rdm->adcControleSenha;
    const auto lookups = [&](int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(service::getValOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("001"))
                            .isPacket());
            ASSERT_TRUE(service::getControlSenha(*rdm, QStringLiteral("ANA")).isPacket());
        }
    };
    // An ODBC driver prepares on the server as it sees fit; what counts
    // there is that a new session finds the statements working and nothing
    // to complain about.
    const int none = throughOdbc(GetParam()) ? preparedStatements(c) : 0;
    const int three = throughOdbc(GetParam()) ? none : 3;
    EXPECT_EQ(preparedStatements(c), none);
    lookups(1);
    // adqValoper, adqFiliOper, adqControlSenha
    EXPECT_EQ(preparedStatements(c), three);
    lookups(20);
    EXPECT_EQ(preparedStatements(c), three);

    // A new connection prepares them anew, once; the old session gave its own
    // back before it closed, so the driver has nothing to complain about.
    WarningCapture warnings;
    c.setConnected(false);
    c.setConnected(true);
    EXPECT_EQ(preparedStatements(c), none);
    lookups(5);
    EXPECT_EQ(preparedStatements(c), three);
    EXPECT_TRUE(WarningCapture::messages().isEmpty())
        << WarningCapture::messages().join(u'|').toStdString();
}

TEST_P(ConnectionTest, LingeringCursorDoesNotHideOtherTerminalsCommits) {
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 08:00:00.000"),
                      QStringLiteral("a"));
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-02-01 08:00:00.000"),
                      QStringLiteral("b"));
    // A query read only to its first row keeps its cursor...
    rdm->adqControlSenha.setParam(u"P_CDOPERADOR", Variant("ANA"));
    rdm->adqControlSenha.open();
    ASSERT_FALSE(rdm->adqControlSenha.eof());

    // ...while another terminal commits.
    store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Senha123", 1);
    EXPECT_EQ(load(service::getValOperador(*rdm, QStringLiteral("BIA"), QStringLiteral("001")))
                  .recordCount(),
              1);
    EXPECT_FALSE(holdsReadSnapshot(rdm->adcControleSenha)) << "a service call ends without one";

    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-03-01 08:00:00.000"),
                      QStringLiteral("c"));
    EXPECT_EQ(load(service::getControlSenha(*rdm, QStringLiteral("ANA"))).recordCount(), 3);
    EXPECT_FALSE(holdsReadSnapshot(rdm->adcControleSenha));
}

// Statement texts keep their markers; each store gets its own form of them.
// A marker is a parameter only outside quotes and comments, may appear more
// than once, and must be declared.
TEST_P(ConnectionTest, MarkersOutsideQuotesAndCommentsAreTheParameters) {
    store::Connection& c = rdm->adcControleSenha;
    const std::vector<store::ParamDef> params = {{QStringLiteral("P_A")}};
    store::Query q(c, QStringLiteral("markers"),
                   {"SELECT :P_A AS A, ':P_A' AS LITERAL, :p_a || '-' || :P_A AS TWICE",
                    "FROM OPERADOR /* :P_B */ WHERE CDOPERADOR = :P_A -- :P_C"},
                   params);
    q.setParam(u"P_A", Variant("ANA"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldText(u"A"), "ANA");
    EXPECT_EQ(q.fieldText(u"LITERAL"), ":P_A");
    EXPECT_EQ(q.fieldText(u"TWICE"), "ANA-ANA");
    if (!onSqlite(GetParam())) {
        store::Query cast(c, QStringLiteral("cast"),
                          {"SELECT rtrim(CDOPERADOR::text) || :P_A AS A FROM OPERADOR"}, params);
        cast.setParam(u"P_A", Variant("!"));
        cast.open();
        EXPECT_EQ(cast.fieldText(u"A"), "ANA!");
    }
    store::Query undeclared(c, QStringLiteral("undeclared"),
                            {"SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = :P_X"}, params);
    try {
        undeclared.open();
        ADD_FAILURE() << "opened";
    } catch (const store::Error& e) {
        EXPECT_EQ(e.kind(), store::Error::Kind::Usage) << e.what();
        EXPECT_NE(e.message().indexOf(QStringLiteral(":P_X")), -1) << e.what();
    }
}

// The connection's own statements with positional values: 8-bit text both
// ways, the rows changed, and a count of values that does not fit refused.
TEST_P(ConnectionTest, PositionalValuesRunOnce) {
    store::Connection& c = rdm->adcControleSenha;
    EXPECT_EQ(c.execute(QStringLiteral("UPDATE OPERADOR SET NMOPERADOR = ? WHERE CDOPERADOR = ?"),
                        {Variant("Jos\xE9 \x80"), Variant("ANA")}, QStringLiteral("test")),
              1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?"),
                       {Variant("ANA")}),
              Variant("Jos\xE9 \x80"));
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT NMOPERADOR FROM OPERADOR")).toString(),
              QStringLiteral("Jos\u00E9 \u20AC"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM OPERADOR WHERE CDOPERADOR = ?"),
                       {Variant("NINGUEM")}),
              Variant(0));
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?"),
                         {Variant("NINGUEM")})
                    .isNull());
    EXPECT_THROW((void)c.scalar(QStringLiteral("SELECT ? || ?"), {Variant("a")}), store::Error);
}

// A reader that needs the newest rows only gets them, and the same query
// opened again without a limit reads every row.
TEST_P(ConnectionTest, RowLimitGivesTheFirstRowsOnly) {
    for (int day = 1; day <= 5; ++day) {
        store->addHistory(QStringLiteral("ANA"),
                          QStringLiteral("2024-01-0%1 08:00:00.000").arg(day),
                          QStringLiteral("h%1").arg(day));
    }
    store::Query& q = rdm->adqControlSenha;
    q.setParam(u"P_CDOPERADOR", Variant("ANA"));
    const auto read = [&](std::size_t limit) {
        std::vector<std::string> seen;
        for (q.open(limit); !q.eof(); q.next()) seen.push_back(q.fieldText(u"CDSENHALT"));
        return seen;
    };
    EXPECT_EQ(read(2), (std::vector<std::string>{"h5", "h4"}));
    EXPECT_EQ(read(0).size(), 5u);
    EXPECT_EQ(read(9).size(), 5u);
    EXPECT_EQ(read(1), std::vector<std::string>{"h5"});
}

// Statements that go give their prepared form back to the store.
TEST_P(ConnectionTest, StatementsThatGoAreGivenBack) {
    store::Connection& c = rdm->adcControleSenha;
    const int before = preparedStatements(c);
    for (int i = 0; i < 3; ++i) {
        store::Query q(c, QStringLiteral("passing"), {"SELECT COUNT(*) AS N FROM OPERADOR"});
        q.open(i);
        EXPECT_EQ(q.fieldText(u"N"), "1");
    }
    EXPECT_EQ(preparedStatements(c), before);
}

TEST_P(ConnectionTest, StoreWithoutTheSchemaGivesClearFailureTexts) {
    store->exec(QStringLiteral("DROP TABLE CONTROLSENHA"));
    store->exec(QStringLiteral("DROP TABLE FILIOPER"));
    store->exec(QStringLiteral("DROP TABLE OPERGRUPOP"));
    store->exec(QStringLiteral("DROP TABLE PARAMSENHA"));
    store->exec(QStringLiteral("DROP TABLE GRUPOPER"));
    store->exec(QStringLiteral("DROP TABLE OPERADOR"));
    EXPECT_FALSE(store::hasSchema(rdm->adcControleSenha));

    const Variant v = service::getValOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("001"));
    ASSERT_TRUE(v.isString());
    EXPECT_NE(v.asString().find("adqValoper"), std::string::npos) << v.asString();
    EXPECT_NE(QString::fromStdString(v.asString()).toUpper().indexOf(QStringLiteral("OPERADOR")),
              -1)
        << v.asString();

    const Variant h = service::getControlSenha(*rdm, QStringLiteral("ANA"));
    ASSERT_TRUE(h.isString());
    EXPECT_NE(
        QString::fromStdString(h.asString()).toUpper().indexOf(QStringLiteral("CONTROLSENHA")), -1)
        << h.asString();

    // init puts it back, and running it twice changes nothing.
    store::createSchema(rdm->adcControleSenha);
    EXPECT_TRUE(store::hasSchema(rdm->adcControleSenha));
    EXPECT_NO_THROW(store::createSchema(rdm->adcControleSenha));
    EXPECT_TRUE(
        service::getValOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("001")).isPacket());
}

// What the session learns of its server decides how the guarded change
// locks the operator's row: SQLite's begin takes the store's write lock
// (FOR UPDATE is not SQLite's), PostgreSQL locks the row. The same whether
// reached natively or through ODBC.
TEST_P(ConnectionTest, ServerCapabilitiesAreLearntNotTakenFromTheScheme) {
    const store::Capabilities& c = rdm->adcControleSenha.capabilities();
    const bool sqlite = onSqlite(GetParam());
    EXPECT_EQ(c.dialect, sqlite ? store::Dialect::Sqlite : store::Dialect::Postgres);
    EXPECT_EQ(c.immediateBegin, sqlite);
    EXPECT_EQ(c.rowLocks, !sqlite);
    EXPECT_EQ(c.serverClock, !sqlite);
    EXPECT_EQ(c.nativeDateTimes, !sqlite);
    EXPECT_FALSE(c.emptyStringIsNull);
}

CS_BOTH_STORES(ConnectionTest);

// ---- operator codes compare like CHAR(12) on both stores ----

class OperatorCodeTest : public ConnectionTest {};

TEST_P(OperatorCodeTest, TrailingBlanksDoNotCount) {
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 08:00:00.000"),
                      QStringLiteral("old"));
    const struct {
        const char* code;
        bool same;
    } cases[] = {
        {"ANA", true},  {"ANA ", true},   {"ANA         ", true}, {" ANA", false},
        {"ana", false}, {"ANA\t", false}, {"ANAB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.code + "'");
        const int n = c.same ? 1 : 0;
        const Variant code(c.code);

        rdm->adqValoper.setParam(u"P_CDOPERADOR", code);
        rdm->adqValoper.open();
        EXPECT_EQ(!rdm->adqValoper.eof(), c.same);

        rdm->adqFiliOper.setParam(u"P_CDOPERADOR", code);
        rdm->adqFiliOper.setParam(u"P_CDFILIAL", Variant("001"));
        rdm->adqFiliOper.open();
        EXPECT_EQ(rdm->adqFiliOper.field(u"NRFILIAL"), Variant(n));

        rdm->adqControlSenha.setParam(u"P_CDOPERADOR", code);
        rdm->adqControlSenha.open();
        EXPECT_EQ(!rdm->adqControlSenha.eof(), c.same);

        rdm->adqGrupo_CtrlSen.setParam(u"P_CDOPERADOR", code);
        rdm->adqGrupo_CtrlSen.open();
        EXPECT_EQ(!rdm->adqGrupo_CtrlSen.eof(), c.same);

        store->exec(QStringLiteral("UPDATE OPERADOR SET IDSTATUSENHA = 'A'"));
        rdm->acmBloqueiaSenha.setParam(u"P_CDOPERADOR", code);
        rdm->acmBloqueiaSenha.execute();
        EXPECT_EQ(store->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR")).toString(),
                  c.same ? QStringLiteral("I") : QStringLiteral("A"));
    }
}

TEST_P(OperatorCodeTest, PaddedCodeIsTheSameOperatorToTheKeys) {
    EXPECT_THROW(
        store->addOperator(QStringLiteral("ANA      "), QStringLiteral("Outra"), "x", 0, QString()),
        std::runtime_error);
    EXPECT_THROW(store->addBranch(QStringLiteral("ANA   "), QStringLiteral("001")),
                 std::runtime_error);
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM OPERADOR")).toInt(), 1);
}

CS_BOTH_STORES(OperatorCodeTest);

// ---- what the ODBC store refuses at connect ----

// A table made by hand whose operator codes compare blanks and all (plain
// TEXT in SQLite) would let "ANA " be another operator than "ANA": the store
// refuses to open, says why, and echoes no password of the connection string.
TEST(OdbcStore, ServerWhoseCodesCompareTrailingBlanksIsRefused) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("own.db"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(
            db,
            "CREATE TABLE OPERADOR (CDOPERADOR TEXT NOT NULL PRIMARY KEY, CDSENHOPER TEXT, "
            "DTULTATUSENH TEXT, IDSTATUSENHA TEXT);"
            "CREATE TABLE OPERGRUPOP (CDOPERADOR TEXT); CREATE TABLE GRUPOPER (CDGRUPOPER INT);"
            "CREATE TABLE FILIOPER (CDOPERADOR TEXT); CREATE TABLE PARAMSENHA (IDCONTROLE TEXT);"
            "CREATE TABLE CONTROLSENHA (CDOPERADOR TEXT);"
            "INSERT INTO OPERADOR (CDOPERADOR) VALUES ('ANA');",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    store::Connection c;
    c.setConnectionString(
        QStringLiteral("odbc:Driver=SQLite3;Database=%1;PWD=Segredo99").arg(file));
    try {
        c.setConnected(true);
        FAIL() << "opened";
    } catch (const store::Error& e) {
        EXPECT_NE(e.message().indexOf(QStringLiteral("trailing blanks")), -1) << e.what();
        EXPECT_EQ(e.message().indexOf(QStringLiteral("Segredo99")), -1) << e.what();
    }
    EXPECT_FALSE(c.connected());
}

// ---- opening an SQLite store file ----

TEST(SqliteStoreFile, MissingFileIsAnErrorAndIsNotCreated) {
    QTemporaryDir dir;
    for (const QString& path : {dir.filePath(QStringLiteral("missing.db")),
                                dir.filePath(QStringLiteral("no/folder/missing.db"))}) {
        SCOPED_TRACE(path.toStdString());
        store::Connection c;
        c.setConnectionString(QStringLiteral("sqlite:") + path);
        try {
            c.setConnected(true);
            ADD_FAILURE() << "opened";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Connection);
            const QString what = e.message();
            EXPECT_TRUE(what.contains(path)) << e.what();
            EXPECT_TRUE(what.contains(QStringLiteral("does not exist"))) << e.what();
            EXPECT_TRUE(what.contains(QStringLiteral("controlesenha init"))) << e.what();
        }
        EXPECT_FALSE(c.connected());
        EXPECT_FALSE(host::TryConnect(c));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

QByteArray digestOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Root ignores file modes, so the store is opened by an unprivileged child.
TEST(SqliteStoreFile, StoreThatCannotBeWrittenIsAClearError) {
    TestStore s(StoreKind::Sqlite);
    const QString path = store::ConnectionString::parse(s.url()).path;
    const QString folder = QFileInfo(path).absolutePath();
    const struct {
        const char* what;
        mode_t file;
        mode_t folder;
        const char* says;
    } cases[] = {
        {"read-only file", 0444, 0777, "is read-only"},
        {"read-only folder", 0666, 0555, "folder"},
        {"both", 0444, 0555, "is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        const QByteArray before = digestOf(path);
        const std::string text = runUnprivileged([&] {
            TrdmControleSenha m(s.settings());
            try {
                m.adcControleSenha.setConnected(true);
                return std::string("connected");
            } catch (const store::Error& e) {
                return std::string(e.what());
            }
        });
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find(path.toStdString()), std::string::npos) << text;
        EXPECT_EQ(digestOf(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

// The schema tool creates the store readable and writable by its owner only,
// whatever the umask, and SQLite gives the files beside it the same mode.
TEST(SqliteStoreFile, CreatedStoreIsItsOwnersOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loja.db"));
    const mode_t umaskBefore = ::umask(0);
    TrdmControleSenha m(
        host::HostSettings::at(dir.path(), dir.path()).withStore(QStringLiteral("sqlite:") + path));
    m.adcControleSenha.setCreateIfMissing(true);
    m.adcControleSenha.setConnected(true);
    ::umask(umaskBefore);
    store::createSchema(m.adcControleSenha);
    ASSERT_TRUE(service::getValOperador(m, QStringLiteral("ANA"), QString()).isPacket());
    for (const QString& file :
         QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        SCOPED_TRACE(file.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void makeSqlite(const QString& path, bool wal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    if (wal) sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE AGENDA (DIA TEXT); INSERT INTO AGENDA VALUES ('x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A database in write-ahead mode, written with checkpoints off by a process
// of its own that stays open, so what it wrote is only in the -wal file and
// its -shm file is live. (A writer in this process would
// share its -shm with the connection under test, as no other program does.)
class Writer {
public:
    Writer() = default;
    static constexpr const char* kAgenda =
        "CREATE TABLE AGENDA (DIA TEXT); INSERT INTO AGENDA VALUES ('x')";
    explicit Writer(const QString& path, const QByteArray& sql = kAgenda) {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            sqlite3* db = nullptr;
            const bool made =
                sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0",
                             nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = made ? 'y' : 'n';
            (void)::write(ready[1], &answer, 1);
            char end = 0;
            (void)::read(hold[0], &end, 1);  // until the test is done with the files
            ::_exit(0);                      // the frames stay in the -wal file
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y');
        ::close(ready[0]);
        EXPECT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    }
    ~Writer() {
        if (hold_ >= 0) ::close(hold_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Writer(Writer&& o) noexcept
        : pid_(std::exchange(o.pid_, -1)), hold_(std::exchange(o.hold_, -1)) {}
    Writer& operator=(Writer&& o) noexcept {
        std::swap(pid_, o.pid_);
        std::swap(hold_, o.hold_);
        return *this;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
};

// A store made by hand from the installed script (no application id in its
// header) is one of ours too, its tables read even while they are only in its
// -wal file; one made by the schema tool says so in its header.
TEST(SqliteStoreFile, StoreMadeFromTheScriptIsOpened) {
    QFile script(QStringLiteral(CS_SQLITE_SCHEMA));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray sql = script.readAll();
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "write-ahead mode, tables in the -wal file" : "rollback journal");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("loja.db"));
        Writer writer;
        if (wal) {
            writer = Writer(path, sql);
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files)) {
            ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(file)).constData(), 0600), 0);
        }

        TrdmControleSenha m(host::HostSettings::at(dir.path(), dir.path())
                                .withStore(QStringLiteral("sqlite:") + path));
        ASSERT_NO_THROW(m.adcControleSenha.setConnected(true));
        EXPECT_TRUE(service::getValOperador(m, QStringLiteral("ANA"), QString()).isPacket());
        EXPECT_EQ(m.adcControleSenha.scalar(QStringLiteral("PRAGMA application_id")), Variant(0));

        store::createSchema(m.adcControleSenha);
        EXPECT_EQ(m.adcControleSenha.scalar(QStringLiteral("PRAGMA application_id")),
                  Variant(static_cast<std::int32_t>(store::kSqliteApplicationId)));
    }
}

// Every file of a folder and the digest of its bytes: what changed in it,
// and what appeared or went.
QMap<QString, QByteArray> folderState(const QString& folder) {
    QMap<QString, QByteArray> state;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        state.insert(name, digestOf(QDir(folder).filePath(name)).toHex());
    }
    return state;
}

// The files of a database with frames in its -wal file, copied as they
// stand while its writer is open (a backup, a copy taken to another machine).
void copyWithFrames(const QString& path, bool withShm) {
    QTemporaryDir elsewhere;
    const QString from = elsewhere.filePath(QStringLiteral("agenda.db"));
    const Writer w(from);
    QStringList suffixes{QString(), QStringLiteral("-wal")};
    if (withShm) suffixes << QStringLiteral("-shm");
    for (const QString& suffix : suffixes) ASSERT_TRUE(QFile::copy(from + suffix, path + suffix));
}

// The addresses of an SQLite file on a kind of store: SQLite's own, or
// SQLite's ODBC driver, named in the address or in a data source of the
// user's odbc.ini, with the journal-mode setting that would switch whatever
// file it is given.
QStringList addressesOf(StoreKind kind, const QString& path) {
    if (kind == StoreKind::Sqlite) return {QStringLiteral("sqlite:") + path};
    // The driver manager reads ODBCINI once per process, and a file again
    // only once it has changed: one file, a new data source for each file.
    static const QTemporaryDir folder;
    static int made = 0;
    const QString ini = folder.filePath(QStringLiteral("odbc.ini"));
    qputenv("ODBCINI", QFile::encodeName(ini));
    const QString name = QStringLiteral("Agenda%1").arg(++made);
    QFile f(ini);
    EXPECT_TRUE(f.open(QIODevice::Append));
    f.write(QStringLiteral("[%1]\nDriver = SQLite3\nDatabase = %2\nJournalMode = WAL\n\n")
                .arg(name, path)
                .toUtf8());
    return {
        QStringLiteral("odbc:Driver=SQLite3;Database=%1;Timeout=10000;JournalMode=WAL").arg(path),
        QStringLiteral("odbc:") + name};
}

class SqliteFileTest : public ::testing::TestWithParam<StoreKind> {};

// Anything but one of our stores is refused before anything is written to
// it or beside it: no journal-mode switch, no checkpoint of another program's
// -wal file, no -shm or journal file made, no file made at a mistyped path.
// Only the schema tool takes a new or empty file, and makes it its owner's.
TEST_P(SqliteFileTest, FileThatIsNotAStoreIsRefusedUntouched) {
    const struct {
        const char* what;
        std::function<Writer(const QString&)> make;
        const char* says;      // when opened
        const char* initSays;  // when the schema tool opens it; nullptr: taken
    } cases[] = {
        {"a missing file (a mistyped path)", [](const QString&) { return Writer(); },
         "does not exist", nullptr},
        {"an empty file",
         [](const QString& p) {
             writeFile(p, {});
             ::chmod(QFile::encodeName(p).constData(), 0644);
             return Writer();
         },
         "is empty", nullptr},
        {"a text file",
         [](const QString& p) {
             writeFile(p, QByteArray(5000, 'x'));
             return Writer();
         },
         "file is not a database", "file is not a database"},
        {"another program's database",
         [](const QString& p) {
             makeSqlite(p, false);
             return Writer();
         },
         "no password-control tables", "only in a new or empty file"},
        {"another program's database in write-ahead mode, its writer open",
         [](const QString& p) { return Writer(p); }, "no password-control tables",
         "only in a new or empty file"},
        {"a copy of one with frames in its -wal file",
         [](const QString& p) {
             copyWithFrames(p, true);
             return Writer();
         },
         "no password-control tables", "only in a new or empty file"},
        {"a copy of one with frames in its -wal file and no -shm file",
         [](const QString& p) {
             copyWithFrames(p, false);
             return Writer();
         },
         "no password-control tables", "only in a new or empty file"},
    };
    for (const bool init : {false, true}) {
        for (const auto& c : cases) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("loja.db"));
            for (const QString& address : addressesOf(GetParam(), path)) {
                SCOPED_TRACE(std::string(c.what) + (init ? ", by the schema tool, " : ", ") +
                             address.toStdString());
                const Writer writer = c.make(path);
                const QMap<QString, QByteArray> before = folderState(dir.path());
                const mode_t umaskBefore = ::umask(0);
                store::Connection conn;
                conn.setConnectionString(address);
                conn.setCreateIfMissing(init);
                const char* says = init ? c.initSays : c.says;
                try {
                    conn.setConnected(true);
                    ::umask(umaskBefore);
                    EXPECT_EQ(says, nullptr) << "opened";
                } catch (const store::Error& e) {
                    ::umask(umaskBefore);
                    ASSERT_NE(says, nullptr) << e.what();
                    EXPECT_EQ(e.kind(), store::Error::Kind::Connection);
                    EXPECT_TRUE(e.message().contains(path)) << e.what();
                    EXPECT_TRUE(e.message().contains(QLatin1String(says))) << e.what();
                }
                if (says == nullptr) {
                    // The schema tool's store: the new or empty file, its owner's only.
                    store::createSchema(conn);
                    EXPECT_TRUE(store::hasSchema(conn));
                    conn.setConnected(false);
                    struct stat st {};
                    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
                    EXPECT_EQ(st.st_mode & 07777, 0600u);
                } else {
                    EXPECT_EQ(folderState(dir.path()), before);
                }
                for (const QString& file : QDir(dir.path()).entryList(QDir::Files)) {
                    QFile::remove(dir.filePath(file));
                }
            }
        }
    }
}

// A store its owner's only may be opened; one others may read or change, or
// in a folder others may put files in, is refused with the command that
// fixes it, and nothing is written. Modes are looked at, not tried, so this
// holds for root too.
TEST_P(SqliteFileTest, StoreOthersMayReadOrWriteIsRefused) {
    TestStore s(GetParam());
    const QString path = store::ConnectionString::parse(s.nativeUrl()).path;
    const QString folder = QFileInfo(path).absolutePath();
    const struct {
        mode_t file;
        mode_t folder;
        QString says;  // empty: opened
    } cases[] = {
        {0600, 0700, {}},
        {0640, 0750, {}},
        {0600, 0755, {}},
        {0644, 0700,
         QStringLiteral("can be read by other users of this machine; make it private "
                        "with: chmod 600 ") +
             path},
        {0660, 0700,
         QStringLiteral("can be written by other users of this machine; make it "
                        "private with: chmod 600 ") +
             path},
        {0666, 0700, QStringLiteral("can be read and written by other users")},
        {0600, 0777,
         QStringLiteral("store folder %1 can be written by other users of this "
                        "machine; make it private with: chmod go-w %1")
             .arg(folder)},
        {0600, 0770, QStringLiteral("chmod go-w ") + folder},
        {0600, 01777, QStringLiteral("use a folder of its own")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("file %1, folder %2")
                         .arg(c.file, 0, 8)
                         .arg(c.folder, 0, 8)
                         .toStdString());
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.file), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
        const QMap<QString, QByteArray> before = folderState(folder);
        TrdmControleSenha m(s.settings());
        try {
            m.adcControleSenha.setConnected(true);
            EXPECT_TRUE(c.says.isEmpty()) << "opened";
        } catch (const store::Error& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.what();
            EXPECT_FALSE(c.says.isEmpty()) << e.what();
            EXPECT_EQ(folderState(folder), before);
        }
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

INSTANTIATE_TEST_SUITE_P(, SqliteFileTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::OdbcSqlite), KindName());

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// ---- PostgreSQL across a network: TLS ----

// The test server's TLS port serves a certificate for "localhost" signed by
// an authority made for the run (tools/with-postgres.sh); a terminal that
// asks for verify-full connects by that name, and is refused, with a clear
// message and without its password, where the name or the authority differ.
TEST(PostgresTls, VerifyFullConnectsOnlyToTheCertifiedServer) {
    const QString tls = qEnvironmentVariable("CONTROLESENHA_TEST_PG_TLS");
    const QString ca = qEnvironmentVariable("CONTROLESENHA_TEST_PG_CA");
    if (tls.isEmpty() || ca.isEmpty()) {
        if (qEnvironmentVariable("CONTROLESENHA_TEST_NO_PG") == QLatin1String("1")) {
            GTEST_SKIP() << "CONTROLESENHA_TEST_NO_PG=1";
        }
        FAIL() << "CONTROLESENHA_TEST_PG_TLS is not set; run the tests through tools/run-tests.sh";
    }
    const QUrl server(tls);
    const QString leaf = QFileInfo(ca).dir().filePath(QStringLiteral("server.crt"));
    const struct {
        const char* what;
        QString host;
        QString rootCert;
        const char* refusal;  // nullptr: connects
    } cases[] = {
        {"the certified name", QStringLiteral("localhost"), ca, nullptr},
        {"another name of the same server", QStringLiteral("127.0.0.1"), ca,
         "does not match host name"},
        {"an authority that did not sign it", QStringLiteral("localhost"), leaf,
         "certificate verify failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store::Connection connection;
        connection.setConnectionString(
            QStringLiteral("postgresql://%1:Segr3do99@%2:%3/postgres?sslmode=verify-full&"
                           "sslrootcert=%4&application_name=caixa-tls&connect_timeout=5")
                .arg(server.userName(), c.host)
                .arg(server.port())
                .arg(c.rootCert));
        if (c.refusal == nullptr) {
            ASSERT_NO_THROW(connection.setConnected(true));
            EXPECT_EQ(connection.scalar(QStringLiteral(
                          "SELECT CASE WHEN ssl THEN 'tls' ELSE 'clear' END FROM pg_stat_ssl "
                          "WHERE pid = pg_backend_pid()")),
                      Variant("tls"));
            EXPECT_EQ(
                connection.scalar(QStringLiteral("SELECT current_setting('application_name')")),
                Variant("caixa-tls"));
            EXPECT_EQ(connection.address().indexOf(QStringLiteral("Segr3do")), -1);
            continue;
        }
        try {
            connection.setConnected(true);
            ADD_FAILURE() << "connected";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Connection);
            EXPECT_TRUE(e.message().contains(QLatin1String(c.refusal))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("sslmode=verify-full"))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("Segr3do"))) << e.what();
            std::printf("refused: %s\n", e.what());
        }
    }
}

}  // namespace
}  // namespace cs::test
