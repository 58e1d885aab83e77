// A primary and a streaming standby of PostgreSQL, started here: terminals
// change passwords through a connection string that names both hosts, the
// primary is stopped and the standby promoted, and the terminals carry on
// against the new primary. Afterwards every change a terminal reported as
// done is in the store, and no other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "host/Criptografa.h"
#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/Srv_rev00015.h"
#include "store/Connection.h"
#include "store/DataPacket.h"
#include "store/DateTime.h"
#include "store/Schema.h"
#include "store/Transaction.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

QString enc(const std::string& password) {
    return QString::fromLatin1(testCrypto().CriptoPlus(password));
}

// Two servers in a folder of their own, on ports of their own, stopped and
// removed when it goes. As root they run as the 'postgres' user, which
// initdb requires.
class Cluster {
public:
    Cluster() : bin_(qEnvironmentVariable("CONTROLESENHA_PG_BIN")) {
        // Both ports held at once, so they differ.
        std::array<QTcpServer, 2> held;
        for (std::size_t k = 0; k < held.size(); ++k) {
            ports_[k] = held[k].listen(QHostAddress::LocalHost, 0) ? held[k].serverPort() : 0;
        }
        if (::getuid() == 0) {
            QProcess::execute(QStringLiteral("chown"),
                              {QStringLiteral("postgres:postgres"), dir_.path()});
        }
    }
    ~Cluster() {
        for (const char* node : {"primary", "standby"}) {
            if (QDir(path(node)).exists()) {
                (void)pgctl({QStringLiteral("-D"), path(node), QStringLiteral("-m"),
                             QStringLiteral("immediate"), QStringLiteral("stop")});
            }
        }
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    [[nodiscard]] static bool available() {
        return !qEnvironmentVariable("CONTROLESENHA_PG_BIN").isEmpty();
    }
    [[nodiscard]] int port(int node) const { return ports_[static_cast<std::size_t>(node)]; }
    [[nodiscard]] QString path(const char* node) const {
        return dir_.filePath(QLatin1String(node));
    }
    [[nodiscard]] QString url(int node, const QString& db) const {
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(port(node)).arg(db);
    }
    // What a terminal is given: both hosts, the writable one wanted.
    [[nodiscard]] QString terminalUrl(const QString& db) const {
        return QStringLiteral(
                   "postgresql://postgres@127.0.0.1:%1,127.0.0.1:%2/%3?"
                   "target_session_attrs=read-write&connect_timeout=3")
            .arg(port(0))
            .arg(port(1))
            .arg(db);
    }

    // Runs a server program; its output goes to `log`.
    bool run(const QString& program, const QStringList& args, QString* log = nullptr) {
        QProcess p;
        QStringList argv = args;
        QString exe = bin_ + u'/' + program;
        if (::getuid() == 0) {
            argv = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                               QStringLiteral("--"), exe} +
                   argv;
            exe = QStringLiteral("runuser");
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(exe, argv);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        if (log != nullptr) *log = QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    bool pgctl(const QStringList& args) { return run(QStringLiteral("pg_ctl"), args); }

    bool startPrimary(QString& log) {
        return run(QStringLiteral("initdb"),
                   {QStringLiteral("-D"), path("primary"), QStringLiteral("-U"),
                    QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                    QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("--locale=C.UTF-8")},
                   &log) &&
               start("primary", port(0), log);
    }
    bool startStandby(QString& log) {
        return run(QStringLiteral("pg_basebackup"),
                   {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                    QString::number(port(0)), QStringLiteral("-U"), QStringLiteral("postgres"),
                    QStringLiteral("-D"), path("standby"), QStringLiteral("-R"),
                    QStringLiteral("-X"), QStringLiteral("stream"),
                    QStringLiteral("--checkpoint=fast")},
                   &log) &&
               start("standby", port(1), log);
    }
    // "fast": sessions ended, the rest of the log sent to the standby;
    // "immediate": as a crash.
    bool stopPrimary(const QString& mode) {
        return pgctl({QStringLiteral("-D"), path("primary"), QStringLiteral("-m"), mode,
                      QStringLiteral("-w"), QStringLiteral("stop")});
    }
    // The primary stopped as `mode` says and started again; true once it
    // accepts connections.
    bool restartPrimary(const QString& mode) {
        return pgctl({QStringLiteral("-D"), path("primary"), QStringLiteral("-l"),
                      path("primary") + QStringLiteral(".log"), QStringLiteral("-m"), mode,
                      QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                      QStringLiteral("restart")});
    }
    bool promoteStandby() {
        return pgctl({QStringLiteral("-D"), path("standby"), QStringLiteral("-w"),
                      QStringLiteral("promote")});
    }

private:
    bool start(const char* node, int port, QString& log) {
        // fsync off: the test's servers never outlive the machine.
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), path(node), QStringLiteral("-l"),
                    path(node) + QStringLiteral(".log"), QStringLiteral("-w"), QStringLiteral("-t"),
                    QStringLiteral("60"), QStringLiteral("-o"),
                    QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off")
                        .arg(port)
                        .arg(dir_.path()),
                    QStringLiteral("start")},
                   &log);
    }

    QString bin_;
    QTemporaryDir dir_;
    std::array<int, 2> ports_{};
};

Variant scalar(const QString& url, const QString& sql, const std::vector<Variant>& values = {}) {
    store::Connection c;
    c.setConnectionString(url);
    c.setConnected(true);
    return c.scalar(sql, values);
}

// The store on the primary, made by the code `init` runs; operators whose
// password is "Inicial1".
void seedStore(Cluster& cluster, const QString& db, std::initializer_list<const char*> codes) {
    (void)scalar(cluster.url(0, QStringLiteral("postgres")),
                 QStringLiteral("CREATE DATABASE ") + db);
    store::Connection c;
    c.setConnectionString(cluster.url(0, db));
    c.setConnected(true);
    store::createSchema(c);
    c.execute(QStringLiteral("INSERT INTO GRUPOPER (CDGRUPOPER, IDUTCTRSENOP) VALUES (1, 'N')"));
    for (const char* code : codes) {
        c.execute(QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, CDSENHOPER, IDSTATUSENHA) "
                                 "VALUES (?, ?, 'A')"),
                  {Variant(code), Variant(enc("Inicial1").toStdString())}, QStringLiteral("seed"));
        c.execute(QStringLiteral("INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) "
                                 "VALUES (?, 1, 'S')"),
                  {Variant(code)}, QStringLiteral("seed"));
    }
    c.execute(QStringLiteral("INSERT INTO CHAVESITE (IDCHAVESITE, DSIMPRESSAO) VALUES (1, ?)"),
              {Variant(testCrypto().fingerprint())}, QStringLiteral("seed"));
}

// One terminal: change_worker changing one operator's password, its lines read as they come.
class Terminal {
public:
    Terminal(const QString& code, const QStringList& mode, const QString& url,
             const QString& configDir, int changes = kChanges)
        : code_(code) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"PGHOST", "PGPORT", "PGUSER"}) env.remove(QLatin1String(v));
        env.insert(QStringLiteral("CONTROLESENHA_STORE"), url);
        env.insert(QStringLiteral("CONTROLESENHA_CONFIG_DIR"), configDir);
        process_.setProcessEnvironment(env);
        process_.start(
            QStringLiteral(CS_CHANGE_WORKER),
            QStringList{code, code.toLower(), QStringLiteral("--count"), QString::number(changes),
                        QStringLiteral("--interval"), QStringLiteral("10")} +
                mode);
    }
    static constexpr int kChanges = 250;

    [[nodiscard]] qint64 pid() const { return process_.processId(); }
    [[nodiscard]] bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits a little for output; also how the process's end is noticed.
    void read() {
        (void)process_.waitForReadyRead(10);
        pending_ += process_.readAllStandardOutput();
        for (qsizetype nl; (nl = pending_.indexOf('\n')) >= 0;) {
            const QByteArray line = pending_.left(nl);
            pending_.remove(0, nl + 1);
            if (line.startsWith("OK ")) {
                done.push_back(line.mid(3).toStdString());
                if (sinceSwitch != nullptr && sinceSwitch->isValid() && !firstAfterSwitch) {
                    firstAfterSwitch = sinceSwitch->elapsed();
                }
            } else {
                failedAt.push_back(done.size() + failures.size());
                failures.push_back(line.toStdString());
            }
        }
    }
    void finish() {
        process_.waitForFinished(120000);
        read();
        errors = QString::fromLocal8Bit(process_.readAllStandardError()).toStdString();
    }

    QString code_;
    // Set once the standby is promoted: the first change done after it is
    // timed from the primary's stop.
    const QElapsedTimer* sinceSwitch = nullptr;
    std::optional<qint64> firstAfterSwitch;
    std::vector<std::string> done;
    std::vector<std::string> failures;
    std::vector<std::size_t> failedAt;  // each failure's place among the lines
    std::string errors;

private:
    QProcess process_;
    QByteArray pending_;
};

// The store holds exactly the changes the terminal reported done: the last
// as the password in use, each earlier one (and the first password) once in
// the history, and nothing of a change that failed.
void expectStoreHoldsExactly(const QString& url, const Terminal& t) {
    ASSERT_FALSE(t.done.empty());
    const Variant code(t.code_.toStdString());
    EXPECT_EQ(
        scalar(url, QStringLiteral("SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = ?"), {code}),
        Variant(enc(t.done.back()).toStdString()));
    QStringList want{enc("Inicial1")};
    for (std::size_t n = 0; n + 1 < t.done.size(); ++n) want << enc(t.done[n]);
    store::Connection c;
    c.setConnectionString(url);
    c.setConnected(true);
    QStringList got;
    for (qsizetype n = 0; n < want.size() + 1; ++n) {
        const Variant v =
            c.scalar(QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA WHERE CDOPERADOR = ? "
                                    "ORDER BY DTALTSENHA, CDSENHALT OFFSET ?"),
                     {code, Variant(static_cast<std::int32_t>(n))});
        if (v.isNull()) break;
        got << QString::fromStdString(v.asString());
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

struct SwitchCase {
    const char* name;
    const char* stopMode;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class Failover : public ::testing::TestWithParam<SwitchCase> {};

#define CS_REQUIRE_CLUSTER()                                                                       \
    if (!Cluster::available()) {                                                                   \
        if (qEnvironmentVariable("CONTROLESENHA_TEST_NO_PG") == QLatin1String("1")) {              \
            GTEST_SKIP() << "CONTROLESENHA_TEST_NO_PG=1";                                          \
        }                                                                                          \
        FAIL() << "CONTROLESENHA_PG_BIN is not set; run the tests through tools/with-postgres.sh"; \
    }

TEST_P(Failover, TerminalsCarryOnAgainstThePromotedStandby) {
    CS_REQUIRE_CLUSTER();
    Cluster cluster;
    QString log;
    ASSERT_TRUE(cluster.startPrimary(log)) << log.toStdString();

    const QString db = QStringLiteral("senhas");
    seedStore(cluster, db, {"ANA", "BIA"});
    ASSERT_TRUE(cluster.startStandby(log)) << log.toStdString();
    QElapsedTimer wait;
    wait.start();
    while (scalar(cluster.url(0, db),
                  QStringLiteral("SELECT COUNT(*) FROM pg_stat_replication WHERE state = "
                                 "'streaming'")) != Variant(1)) {
        ASSERT_LT(wait.elapsed(), 60000) << "the standby never streamed";
        QThread::msleep(50);
    }
    // From now on a commit returns once the standby has it: what a terminal
    // was told is done survives the promotion, even of a primary that crashed.
    {
        store::Connection c;
        c.setConnectionString(cluster.url(0, db));
        c.setConnected(true);
        c.execute(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '*'"));
        (void)c.scalar(QStringLiteral("SELECT pg_reload_conf()"));
    }

    // ANA through the exported update (lookup, then store); BIA as the form
    // stores a change (the current password checked again under the row's lock).
    QTemporaryDir config;
    writeTestSiteKey(config.path());
    std::vector<std::unique_ptr<Terminal>> terminals;
    terminals.push_back(std::make_unique<Terminal>(QStringLiteral("ANA"), QStringList{},
                                                   cluster.terminalUrl(db), config.path()));
    terminals.push_back(std::make_unique<Terminal>(
        QStringLiteral("BIA"), QStringList{QStringLiteral("--guarded"), QStringLiteral("Inicial1")},
        cluster.terminalUrl(db), config.path()));

    std::array<std::size_t, 2> doneBeforeSwitch{};
    bool switched = false;
    QElapsedTimer sinceStop;
    qint64 promotedAfter = -1;
    const auto anyRunning = [&] {
        return std::any_of(terminals.begin(), terminals.end(),
                           [](const auto& t) { return t->running(); });
    };
    while (anyRunning()) {
        for (auto& t : terminals) t->read();
        if (!switched && terminals[0]->done.size() >= 30 && terminals[1]->done.size() >= 30) {
            switched = true;
            for (std::size_t k = 0; k < 2; ++k) doneBeforeSwitch[k] = terminals[k]->done.size();
            sinceStop.start();
            ASSERT_TRUE(cluster.stopPrimary(QLatin1String(GetParam().stopMode)));
            ASSERT_TRUE(cluster.promoteStandby());
            promotedAfter = sinceStop.elapsed();
            // What comes from now on was done on the new primary.
            for (auto& t : terminals) {
                t->read();
                t->sinceSwitch = &sinceStop;
            }
        }
        ASSERT_LT(wait.elapsed(), 300000) << "the terminals never finished";
    }
    for (auto& t : terminals) t->finish();
    ASSERT_TRUE(switched) << terminals[0]->errors << terminals[1]->errors;

    std::printf("primary stopped (%s) and standby promoted in %lld ms\n", GetParam().stopMode,
                static_cast<long long>(promotedAfter));
    const QString primary = cluster.url(1, db);
    for (std::size_t k = 0; k < 2; ++k) {
        const Terminal& t = *terminals[k];
        SCOPED_TRACE(t.code_.toStdString());
        std::printf(
            "%s: %zu changes before the switch, %zu failed during it, %zu after; the first "
            "on the new primary done %lld ms after the stop began\n",
            qPrintable(t.code_), doneBeforeSwitch[k], t.failures.size(),
            t.done.size() - doneBeforeSwitch[k],
            static_cast<long long>(t.firstAfterSwitch.value_or(-1)));
        for (const std::string& f : t.failures) std::printf("  %s\n", f.c_str());
        EXPECT_EQ(t.errors, "");
        EXPECT_GT(t.done.size(), doneBeforeSwitch[k]) << "the terminal never carried on";
        EXPECT_EQ(t.done.size() + t.failures.size(), std::size_t(Terminal::kChanges));
        // A failure is the call's failure text: one line, no password in it.
        for (const std::string& f : t.failures) {
            EXPECT_TRUE(f.starts_with("FAIL ") && f.size() > 5) << f;
            EXPECT_EQ(f.find(t.code_.toLower().toStdString() + "-"), std::string::npos) << f;
        }

        expectStoreHoldsExactly(primary, t);
    }
    // The guarded change's trail: one "changed" event for each change done.
    EXPECT_EQ(scalar(primary, QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA WHERE CDOPERADOR = "
                                             "'BIA' AND TPEVENTO = 'changed'")),
              Variant(static_cast<int>(terminals[1]->done.size())));
}

INSTANTIATE_TEST_SUITE_P(, Failover,
                         ::testing::Values(SwitchCase{"PrimaryStopped", "fast"},
                                           SwitchCase{"PrimaryCrashed", "immediate"}),
                         [](const ::testing::TestParamInfo<SwitchCase>& p) {
                             return std::string(p.param.name);
                         });

// A call whose session the server ends while the call waits on it: what the
// terminal is told is what the store holds. Held at the row's lock, nothing
// was committed, and the change runs once more on a new session; held after
// the commit (waiting for a synchronous standby that never comes), the
// commit's answer is lost with the session, yet the change is in the store
// and is reported done. Either way it is stored once.
TEST(SessionEndedMidCall, TerminalIsToldWhatTheStoreHolds) {
    CS_REQUIRE_CLUSTER();
    Cluster cluster;
    QString log;
    ASSERT_TRUE(cluster.startPrimary(log)) << log.toStdString();
    const QString db = QStringLiteral("senhas");
    seedStore(cluster, db, {"ANA", "BIA", "CAU", "DEO"});
    QTemporaryDir config;
    writeTestSiteKey(config.path());
    const QString url = cluster.url(0, db) + QStringLiteral("?application_name=held");

    struct Case {
        const char* code;
        bool guarded;   // as the form stores it, or the exported update
        bool atCommit;  // held after its commit, or at the row's lock
    };
    // The lock cases first: the commit cases leave every commit waiting.
    const Case cases[] = {
        {"ANA", true, false},
        {"BIA", false, false},
        {"CAU", true, true},
        {"DEO", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        store::Connection admin;
        admin.setConnectionString(cluster.url(0, db));
        admin.setConnected(true);
        std::optional<store::Transaction> holder;
        if (c.atCommit) {
            admin.execute(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'"));
            (void)admin.scalar(QStringLiteral("SELECT pg_reload_conf()"));
        } else {
            holder.emplace(admin);
            (void)admin.scalar(
                QStringLiteral("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ? FOR UPDATE"),
                {Variant(c.code)});
        }
        Terminal t(QLatin1String(c.code),
                   c.guarded ? QStringList{QStringLiteral("--guarded"), QStringLiteral("Inicial1")}
                             : QStringList{},
                   url, config.path(), 1);
        // Its session, once it waits where it is held, is ended.
        const QString waiting = c.atCommit ? QStringLiteral("wait_event = 'SyncRep'")
                                           : QStringLiteral("wait_event_type = 'Lock'");
        store::Connection watcher;
        watcher.setConnectionString(cluster.url(0, QStringLiteral("postgres")));
        watcher.setConnected(true);
        QElapsedTimer wait;
        wait.start();
        while (watcher.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM "
                                             "pg_stat_activity WHERE application_name = 'held' "
                                             "AND ") +
                              waiting) == Variant(0)) {
            ASSERT_LT(wait.elapsed(), 20000) << "the call never waited";
            QThread::msleep(20);
        }
        if (holder) holder->rollback();
        t.finish();
        EXPECT_EQ(t.errors, "");
        const Variant code(c.code);
        const Variant stored =
            scalar(cluster.url(0, db),
                   QStringLiteral("SELECT CDSENHOPER FROM OPERADOR WHERE CDOPERADOR = ?"), {code});
        const Variant history = scalar(
            cluster.url(0, db),
            QStringLiteral("SELECT COUNT(*) FROM CONTROLSENHA WHERE CDOPERADOR = ?"), {code});
        ASSERT_EQ(t.done.size(), 1u) << (t.failures.empty() ? "" : t.failures[0]);
        EXPECT_EQ(stored, Variant(enc(t.done[0]).toStdString()));
        EXPECT_EQ(history, Variant(1));
    }
}

// The server restarted (as a crash: stopped at once) under terminals, idle
// ones and busy ones. The first call of each kind on an idle terminal, by
// libpq or through ODBC, opens a new session and answers; the busy
// terminals' changes fail only while the server is down, never once it
// accepts connections again; the store holds exactly what they reported done.
TEST(ServerRestarted, NoCallFailsOnceItAcceptsConnections) {
    CS_REQUIRE_CLUSTER();
    Cluster cluster;
    QString log;
    ASSERT_TRUE(cluster.startPrimary(log)) << log.toStdString();
    const QString db = QStringLiteral("senhas");
    seedStore(cluster, db, {"ANA", "BIA", "CAU", "DEO", "IDLE"});
    QTemporaryDir config;
    writeTestSiteKey(config.path());

    // Idle terminals: one per kind of call and way to the store, each with a
    // session open and its statements prepared by a first call.
    const QString urls[] = {
        cluster.url(0, db),
        QStringLiteral("odbc:Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=%1;"
                       "Database=%2;UID=postgres")
            .arg(cluster.port(0))
            .arg(db),
    };
    const service::Actor actor = service::Actor::thisTerminal();
    std::string current = "Inicial1";
    int fresh = 0;
    const struct {
        const char* call;
        std::function<bool(service::TrdmControleSenha&)> answers;
    } calls[] = {
        {"operator record",
         [](service::TrdmControleSenha& rdm) {
             return store::DataPacket::decode(service::operatorRecord(rdm, "IDLE", "001"))
                        .rows.size() == 1;
         }},
        {"situation",
         [&](service::TrdmControleSenha& rdm) {
             return service::passwordSituation(rdm, "IDLE", actor).has_value();
         }},
        {"verdict",
         [](service::TrdmControleSenha& rdm) {
             return service::getControleSenha(rdm, "IDLE", "Outra123").isArray();
         }},
        {"guarded change",
         [&](service::TrdmControleSenha& rdm) {
             const std::string next = "Idle" + std::to_string(++fresh) + "x";
             if (service::changePassword(rdm, "IDLE", current, next, actor) !=
                 service::ChangeResult::Changed) {
                 return false;
             }
             current = next;
             return true;
         }},
        {"exported update",
         [&](service::TrdmControleSenha& rdm) {
             const std::string next = "Idle" + std::to_string(++fresh) + "x";
             const double at = datetime::now();
             const Variant r = service::setSenhaOperador(rdm, QStringLiteral("IDLE"), enc(next),
                                                         QString::fromStdString(host::md5Hex(next)),
                                                         enc(current), at, at);
             if (r != Variant("")) return false;
             current = next;
             return true;
         }},
        {"block",
         [&](service::TrdmControleSenha& rdm) {
             return service::blockOperator(rdm, "IDLE", actor);
         }},
        {"unblock",
         [&](service::TrdmControleSenha& rdm) {
             return service::unblockOperator(rdm, "IDLE", actor);
         }},
    };
    std::vector<std::unique_ptr<service::TrdmControleSenha>> idle;
    for (const QString& url : urls) {
        for (const auto& c : calls) {
            idle.push_back(std::make_unique<service::TrdmControleSenha>(
                host::HostSettings::at(config.path(), config.path()).withStore(url)));
            ASSERT_TRUE(c.answers(*idle.back())) << c.call << " before the restart";
        }
    }

    // Busy terminals: two through the exported update, two as the form stores a change.
    std::vector<std::unique_ptr<Terminal>> busy;
    for (const char* code : {"ANA", "BIA", "CAU", "DEO"}) {
        const QStringList mode = busy.size() % 2 == 0 ? QStringList{}
                                                      : QStringList{QStringLiteral("--guarded"),
                                                                    QStringLiteral("Inicial1")};
        busy.push_back(std::make_unique<Terminal>(QLatin1String(code), mode, cluster.url(0, db),
                                                  config.path()));
    }
    const auto anyRunning = [&] {
        return std::any_of(busy.begin(), busy.end(), [](const auto& t) { return t->running(); });
    };
    QElapsedTimer wait;
    wait.start();
    // The lines each terminal printed before the server accepted connections again.
    std::vector<std::size_t> linesBefore;
    while (linesBefore.empty()) {
        for (auto& t : busy) t->read();
        ASSERT_TRUE(anyRunning());
        ASSERT_LT(wait.elapsed(), 120000) << "the terminals never got going";
        if (std::all_of(busy.begin(), busy.end(),
                        [](const auto& t) { return t->done.size() >= 30; })) {
            ASSERT_TRUE(cluster.restartPrimary(QStringLiteral("immediate")));
            for (auto& t : busy) {
                t->read();
                linesBefore.push_back(t->done.size() + t->failures.size());
            }
        }
    }

    for (std::size_t k = 0; k < idle.size(); ++k) {
        const auto& c = calls[k % std::size(calls)];
        SCOPED_TRACE(std::string(c.call) + (k < std::size(calls) ? " (libpq)" : " (ODBC)"));
        bool answered = false;
        try {
            answered = c.answers(*idle[k]);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(answered);
    }

    while (anyRunning()) {
        for (auto& t : busy) t->read();
        ASSERT_LT(wait.elapsed(), 300000) << "the terminals never finished";
    }
    for (std::size_t k = 0; k < busy.size(); ++k) {
        Terminal& t = *busy[k];
        t.finish();
        SCOPED_TRACE(t.code_.toStdString());
        std::printf("%s: %zu changes done, %zu failed\n", qPrintable(t.code_), t.done.size(),
                    t.failures.size());
        EXPECT_EQ(t.errors, "");
        EXPECT_EQ(t.done.size() + t.failures.size(), std::size_t(Terminal::kChanges));
        // The first line after the restart may be a change that began before
        // it (its commit cut off, say); every later one began after it.
        for (std::size_t f = 0; f < t.failures.size(); ++f) {
            EXPECT_LE(t.failedAt[f], linesBefore[k])
                << "a change failed after the server accepted connections: " << t.failures[f];
        }
        expectStoreHoldsExactly(cluster.url(0, db), t);
    }
}

}  // namespace
}  // namespace cs::test
