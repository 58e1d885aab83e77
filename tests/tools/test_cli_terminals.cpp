// Several terminals at once on one operator, each a `controlesenha change`
// process of its own, on both stores: changes released together from a held
// lock, rounds of changes racing, guessers on several terminals, and a
// terminal killed while it waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "tests/service/OtherTerminal.h"
#include "tests/service/QtPrint.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

const QString kLostRace = QStringLiteral(
    "A senha foi alterada em outro terminal enquanto esta alteração era confirmada. Nada foi "
    "gravado; informe a senha atual novamente.\n");
const QString kWrong = QStringLiteral("Senha atual informada está incorreta.\n");
const QString kBlocked = QStringLiteral("Acesso Bloqueado! Contate o administrador do sistema.\n");
const QString kBlockedNotice = QStringLiteral("Senha bloqueada: chame o administrador.\n");

QString enc(const std::string& password) {
    return QString::fromLatin1(testCrypto().CriptoPlus(password));
}

// The system call a process is blocked in and its first argument, from
// /proc/PID/syscall; empty while it runs (or when the kernel does not say).
struct Blocked {
    long call;
    unsigned long long firstArgument;
};
std::optional<Blocked> blockedIn(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    bool ok = false, argOk = false;
    const long call = fields.value(0).toLong(&ok);
    const unsigned long long arg = fields.value(1).toULongLong(&argOk, 16);
    if (!ok || !argOk || call < 0) return std::nullopt;
    return Blocked{call, arg};
}

// A process waiting for its standard input.
bool readingInput(qint64 pid) {
    const auto b = blockedIn(pid);
    return b && b->call == SYS_read && b->firstArgument == 0;
}

// A process asleep. The only sleep of a terminal's change is SQLite's busy
// handler (its own or the ODBC driver's) waiting for the write lock.
bool asleep(qint64 pid) {
    const auto b = blockedIn(pid);
    return b && (b->call == SYS_clock_nanosleep || b->call == SYS_nanosleep);
}

// Waits until every process has been seen in the state; false after 30 s.
bool everyOneSeen(const std::vector<QProcess*>& ps, const std::function<bool(qint64)>& state) {
    std::vector<bool> seen(ps.size(), false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        bool all = true;
        for (std::size_t i = 0; i < ps.size(); ++i) {
            if (!seen[i]) seen[i] = state(ps[i]->processId());
            all = all && seen[i];
        }
        if (all) return true;
        QThread::msleep(2);
    }
    return false;
}

struct Outcome {
    int status = -1;
    QString out, err;
};

class TerminalsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
        // No limit unless a test sets one: a terminal that checks after a
        // winner's change sees a wrong password, and must not block the others.
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 0);
    }

    // Starts `controlesenha change ANA`; it waits for its three lines.
    std::unique_ptr<QProcess> launch() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CONTROLESENHA_STORE"), store->url());
        env.insert(QStringLiteral("CONTROLESENHA_CONFIG_DIR"), store->settings().configDir());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(CS_CONTROLESENHA),
                 {QStringLiteral("change"), QStringLiteral("ANA")});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    static void type(QProcess& p, const QString& current, const QString& fresh) {
        // Written now, not when this thread next waits: the terminal goes on at once.
        p.write((current + u'\n' + fresh + u'\n' + fresh + u'\n').toUtf8());
        EXPECT_TRUE(p.waitForBytesWritten());
        p.closeWriteChannel();
    }
    // Starts it with the three lines as input.
    std::unique_ptr<QProcess> start(const QString& current, const QString& fresh) {
        auto p = launch();
        type(*p, current, fresh);
        return p;
    }
    static Outcome finish(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    std::vector<Outcome> finishAll(std::vector<std::unique_ptr<QProcess>>& ps) {
        std::vector<Outcome> out;
        for (auto& p : ps) out.push_back(finish(*p));
        return out;
    }

    // Waits until every one of the terminals waits for the write lock: on
    // PostgreSQL the server lists their sessions as waiting for a lock;
    // SQLite keeps no such list, but its busy handler is the only place a
    // terminal's process sleeps.
    void waitForWaiters(const std::vector<QProcess*>& terminals) {
        if (onSqlite(GetParam())) {
            if (!everyOneSeen(terminals, asleep)) {
                ADD_FAILURE() << "the terminals never reached the lock";
            }
            return;
        }
        const int n = static_cast<int>(terminals.size());
        const QString database = store->databaseName();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const int waiting =
                store
                    ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname "
                                            "= ? AND application_name = 'controlesenha' AND "
                                            "wait_event_type = 'Lock'"),
                             {database})
                    .toInt();
            if (waiting >= n) return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the terminals never reached the lock";
    }

    QStringList history() {
        QStringList out;
        for (const QVariantList& r : store->rows(
                 QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA ORDER BY DTALTSENHA"))) {
            out << r[0].toString();
        }
        return out;
    }
    int events(const char* kind) {
        return store
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO = ?"),
                     {QLatin1String(kind)})
            .toInt();
    }
    QString stored() {
        return store->scalar(QStringLiteral("SELECT CDSENHOPER FROM OPERADOR")).toString();
    }
};

// Every terminal has checked the same current password; the store's write
// lock is held while they try to change it, then released: exactly one
// change goes through, the others write nothing, count nothing and say so.
TEST_P(TerminalsTest, ChangesReleasedTogetherFromAHeldLock) {
    constexpr int kTerminals = 4;
    std::optional<LockHolder> lock;
    lock.emplace(*store, std::chrono::milliseconds(60000));
    std::vector<std::unique_ptr<QProcess>> ps;
    std::vector<QProcess*> waiting;
    for (int i = 0; i < kTerminals; ++i) {
        ps.push_back(start(u"Senha123"_qs, u"Nova%1xx"_qs.arg(i)));
        waiting.push_back(ps.back().get());
    }
    waitForWaiters(waiting);
    lock->release();
    EXPECT_TRUE(lock->released());
    const std::vector<Outcome> outcomes = finishAll(ps);

    int winner = -1;
    for (int i = 0; i < kTerminals; ++i) {
        SCOPED_TRACE(i);
        const Outcome& o = outcomes[static_cast<std::size_t>(i)];
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
        if (o.status == 0) {
            EXPECT_EQ(winner, -1) << "a second change went through";
            winner = i;
            EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        } else {
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.out, kLostRace);
        }
    }
    ASSERT_NE(winner, -1);
    EXPECT_EQ(stored(), enc("Nova" + std::to_string(winner) + "xx"));
    EXPECT_EQ(history(), QStringList{enc("Senha123")});
    EXPECT_EQ(events("changed"), 1);
    EXPECT_EQ(events("wrong-password"), 0);
}

// Rounds of terminals changing at once from the same password, without a
// held lock: one change per round, and the history the exact chain. The
// terminals of a round are started first and meet where each waits for its
// input; only then is every one of them given its lines.
TEST_P(TerminalsTest, RoundsOfChangesAtOnce) {
    constexpr int kTerminals = 6;
    constexpr int kRounds = 3;
    QString current = u"Senha123"_qs;
    QStringList chain;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> ps;
        std::vector<QProcess*> started;
        for (int i = 0; i < kTerminals; ++i) {
            ps.push_back(launch());
            started.push_back(ps.back().get());
        }
        ASSERT_TRUE(everyOneSeen(started, readingInput)) << "a terminal never asked for input";
        for (int i = 0; i < kTerminals; ++i) {
            type(*ps[static_cast<std::size_t>(i)], current, u"R%1t%2xx"_qs.arg(round).arg(i));
        }
        const std::vector<Outcome> outcomes = finishAll(ps);
        int won = 0;
        QString next;
        for (int i = 0; i < kTerminals; ++i) {
            const Outcome& o = outcomes[static_cast<std::size_t>(i)];
            EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
            if (o.status == 0) {
                ++won;
                next = u"R%1t%2xx"_qs.arg(round).arg(i);
            } else {
                // Lost at the change, or started after the winner had changed
                // it: the password typed was then no longer current, a guess.
                EXPECT_TRUE(o.out == kLostRace || o.out == kWrong) << o.out.toStdString();
            }
        }
        ASSERT_EQ(won, 1);
        chain << enc(current.toStdString());
        current = next;
    }
    EXPECT_EQ(stored(), enc(current.toStdString()));
    EXPECT_EQ(history(), chain);
}

// Guessers on several terminals at once: the operator is blocked at exactly
// the limit, no count is lost, and one warning was given.
TEST_P(TerminalsTest, GuessersOnSeveralTerminalsBlockAtTheLimit) {
    constexpr int kLimit = 5;
    constexpr int kGuesses = 12;
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, kLimit);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kGuesses; ++i) ps.push_back(start(u"Chute%1"_qs.arg(i), u"Nova1234"_qs));
    int wrong = 0, warned = 0, refusedBlocked = 0;
    for (const Outcome& o : finishAll(ps)) {
        EXPECT_EQ(o.status, 1) << o.err.toStdString();
        if (o.out.startsWith(kWrong)) ++wrong;
        if (o.out.contains(u"Na próxima tentativa"_qs)) ++warned;
        // Blocked at the confirmation, or already when the form opened.
        if (o.out == kBlocked || o.out == kBlockedNotice) ++refusedBlocked;
    }
    EXPECT_EQ(wrong, kLimit);
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(refusedBlocked, kGuesses - kLimit);
    EXPECT_EQ(events("wrong-password"), kLimit);
    EXPECT_EQ(events("blocked"), 1);
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR")).toString(),
              QStringLiteral("I"));
}

// A terminal killed (kill -9) while it waits for the lock leaves nothing
// behind. A session the server ends before the commit is opened anew and the
// change runs once more; ended again, the change fails, in one line on
// standard error.
TEST_P(TerminalsTest, TerminalKilledWhileItWaits) {
    std::optional<LockHolder> lock;
    lock.emplace(*store, std::chrono::milliseconds(60000));
    auto killed = start(u"Senha123"_qs, u"Morta111"_qs);
    auto ended = start(u"Senha123"_qs, u"Fim22222"_qs);
    waitForWaiters({killed.get(), ended.get()});
    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    EXPECT_TRUE(killed->waitForFinished(60000));
    if (!onSqlite(GetParam())) {
        const QString database = store->databaseName();
        // Every session waiting (the killed terminal's too), then the one
        // the change's second run opens.
        QStringList ended1{QStringLiteral("0")};
        for (int run = 0; run < 2; ++run) {
            QElapsedTimer t;
            t.start();
            QStringList waiting;
            while (waiting.isEmpty() && t.elapsed() < 30000) {
                for (const QVariantList& r : store->rows(
                         QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? AND "
                                        "application_name = 'controlesenha' AND wait_event_type "
                                        "= 'Lock' AND pid NOT IN (%1)")
                             .arg(ended1.join(u',')),
                         {database})) {
                    waiting << r[0].toString();
                }
                if (waiting.isEmpty()) QThread::msleep(20);
            }
            ASSERT_FALSE(waiting.isEmpty()) << "run " << run << " never waited";
            for (const QString& pid : waiting) {
                store->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
            }
            ended1 += waiting;
        }
        const Outcome o = finish(*ended);
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_EQ(o.err.count(u'\n'), 1) << o.err.toStdString();
        EXPECT_TRUE(o.err.startsWith(u"controlesenha: "_qs)) << o.err.toStdString();
    }
    lock->release();
    EXPECT_TRUE(lock->released());
    const bool sqlite = onSqlite(GetParam());
    if (sqlite) {
        EXPECT_EQ(finish(*ended).status, 0);
    }
    EXPECT_EQ(history().size(), sqlite ? 1 : 0);
    EXPECT_EQ(stored(), enc(sqlite ? "Fim22222" : "Senha123"));
    EXPECT_EQ(finish(*start(sqlite ? u"Fim22222"_qs : u"Senha123"_qs, u"Viva3333"_qs)).status, 0);
}

CS_BOTH_STORES(TerminalsTest);

}  // namespace
}  // namespace cs::test
