// Faults in the middle of a password change or a block, injected from the
// store's side: triggers that raise while a row of FAULT names the
// statement, a deferred constraint that refuses the commit, the write lock
// held by another terminal, and on PostgreSQL the session killed (before
// the commit: no failure, the call runs once more on a new session). After each
// failure the operator row and the history are exactly as before, no
// transaction is left open, and the call returned the failure text.
#include <gtest/gtest.h>

#include <QThread>
#include <functional>
#include <optional>

#include "service/PasswordState.h"
#include "service/Srv_rev00015.h"
#include "store/DateTime.h"
#include "tests/service/OtherTerminal.h"
#include "tests/service/QtPrint.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::setBloqueiaSenha;
using service::setSenhaOperador;

const char* const kSqliteFaults[] = {
    "CREATE TABLE FAULT (STMT TEXT NOT NULL)",
    "CREATE TABLE FAULTPARENT (ID INTEGER PRIMARY KEY)",
    "CREATE TABLE FAULTCHILD (P INTEGER REFERENCES FAULTPARENT (ID) "
    "DEFERRABLE INITIALLY DEFERRED)",
    "CREATE TRIGGER FAULT_UPD BEFORE UPDATE ON OPERADOR "
    "WHEN EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'UPDATE') "
    "BEGIN SELECT RAISE(ABORT, 'injected fault in UPDATE'); END",
    "CREATE TRIGGER FAULT_INS BEFORE INSERT ON CONTROLSENHA "
    "WHEN EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'INSERT') "
    "BEGIN SELECT RAISE(ABORT, 'injected fault in INSERT'); END",
    // A row that breaks a deferred foreign key: the store refuses the COMMIT.
    "CREATE TRIGGER FAULT_COMMIT_INS AFTER INSERT ON CONTROLSENHA "
    "WHEN EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'COMMIT') "
    "BEGIN INSERT INTO FAULTCHILD VALUES (1); END",
    "CREATE TRIGGER FAULT_COMMIT_UPD AFTER UPDATE ON OPERADOR "
    "WHEN EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'COMMIT') "
    "BEGIN INSERT INTO FAULTCHILD VALUES (1); END",
    // One kind of event at a time: "EVENT blocked".
    "CREATE TRIGGER FAULT_EVT BEFORE INSERT ON EVENTOSENHA "
    "WHEN EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'EVENT ' || NEW.TPEVENTO) "
    "BEGIN SELECT RAISE(ABORT, 'injected fault in EVENT'); END",
};

const char* const kPostgresFaults[] = {
    "CREATE TABLE FAULT (STMT TEXT NOT NULL)",
    "CREATE TABLE FAULTLOG (TIMEOUT TEXT)",
    "CREATE FUNCTION FAULT_RAISE() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN "
    "  IF EXISTS (SELECT 1 FROM FAULT WHERE STMT = TG_ARGV[0]) THEN "
    "    RAISE EXCEPTION 'injected fault in %', TG_ARGV[0]; "
    "  END IF; "
    "  IF TG_ARGV[0] = 'INSERT' AND EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'SLEEP') THEN "
    "    PERFORM pg_sleep(60); "
    "  END IF; "
    "  IF TG_ARGV[0] = 'UPDATE' THEN "
    "    INSERT INTO FAULTLOG VALUES (current_setting('statement_timeout')); "
    "  END IF; "
    "  RETURN NEW; "
    "END $$",
    "CREATE TRIGGER FAULT_UPD BEFORE UPDATE ON OPERADOR "
    "FOR EACH ROW EXECUTE FUNCTION FAULT_RAISE('UPDATE')",
    "CREATE TRIGGER FAULT_INS BEFORE INSERT ON CONTROLSENHA "
    "FOR EACH ROW EXECUTE FUNCTION FAULT_RAISE('INSERT')",
    // Checked at COMMIT, which the store then refuses.
    "CREATE CONSTRAINT TRIGGER FAULT_COMMIT_INS AFTER INSERT ON CONTROLSENHA "
    "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION FAULT_RAISE('COMMIT')",
    "CREATE CONSTRAINT TRIGGER FAULT_COMMIT_UPD AFTER UPDATE ON OPERADOR "
    "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION FAULT_RAISE('COMMIT')",
    "CREATE FUNCTION FAULT_EVENT() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN "
    "  IF EXISTS (SELECT 1 FROM FAULT WHERE STMT = 'EVENT ' || NEW.TPEVENTO) THEN "
    "    RAISE EXCEPTION 'injected fault in EVENT'; "
    "  END IF; "
    "  RETURN NEW; "
    "END $$",
    "CREATE TRIGGER FAULT_EVT BEFORE INSERT ON EVENTOSENHA "
    "FOR EACH ROW EXECUTE FUNCTION FAULT_EVENT()",
};

enum class Operation { Change, Block };

class FaultTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Antiga11", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Outra22", 1);
        store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 08:00:00.000"),
                          QStringLiteral("velha"));
        if (sqlite()) {
            for (const char* sql : kSqliteFaults) store->exec(QString::fromLatin1(sql));
            // The outside check for a lock left behind must not wait.
            store->exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        } else {
            for (const char* sql : kPostgresFaults) store->exec(QString::fromLatin1(sql));
            database_ = store->scalar(QStringLiteral("SELECT current_database()")).toString();
        }
    }

    [[nodiscard]] bool sqlite() const { return onSqlite(GetParam()); }

    void arm(const char* statement) {
        store->exec(QStringLiteral("INSERT INTO FAULT VALUES (?)"),
                    {QString::fromLatin1(statement)});
    }
    void disarm() { store->exec(QStringLiteral("DELETE FROM FAULT")); }

    // Everything a change or a block may touch.
    QList<QVariantList> snapshot() {
        return store->rows(QStringLiteral("SELECT * FROM OPERADOR ORDER BY CDOPERADOR")) +
               store->rows(QStringLiteral("SELECT * FROM CONTROLSENHA ORDER BY DTALTSENHA"));
    }

    Variant run(Operation op) {
        if (op == Operation::Block) return setBloqueiaSenha(*rdm, QStringLiteral("ANA"));
        // Every change stores a password of its own, so a lost or doubled
        // write shows in the rows.
        ++changes_;
        const std::string password = "Nova" + std::to_string(changes_) + "xx";
        const double at = datetime::now();
        return setSenhaOperador(
            *rdm, QStringLiteral("ANA"), QString::fromLatin1(testCrypto().CriptoPlus(password)),
            QString::fromLatin1(host::md5Hex(password)), QStringLiteral("velha"), at, at);
    }

    // Neither the service's connection nor, seen from outside, the store
    // holds a transaction.
    void expectNoTransaction(bool lockHeldByOther) {
        EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
        if (sqlite()) {
            if (lockHeldByOther) return;
            EXPECT_NO_THROW(store->exec(QStringLiteral("BEGIN IMMEDIATE")));
            store->exec(QStringLiteral("ROLLBACK"));
        } else {
            EXPECT_EQ(store
                          ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                  "datname = ? AND state LIKE 'idle in%'"),
                                   {database_})
                          .toInt(),
                      0);
        }
    }

    void expectFailureLeftNothing(Operation op, const QList<QVariantList>& before,
                                  const std::vector<std::string>& fragments,
                                  bool lockHeldByOther = false) {
        const Variant r = run(op);
        ASSERT_TRUE(r.isString());
        EXPECT_NE(r.asString(), "") << "a failure reported as success";
        for (const std::string& f : fragments) {
            EXPECT_NE(r.asString().find(f), std::string::npos) << r.asString();
        }
        EXPECT_EQ(snapshot(), before);
        expectNoTransaction(lockHeldByOther);
    }

    void expectSuccess(Operation op, const QList<QVariantList>& before) {
        const Variant r = run(op);
        ASSERT_TRUE(r.isString());
        EXPECT_EQ(r.asString(), "");
        const auto after = snapshot();
        EXPECT_NE(after, before);
        if (op == Operation::Change) {
            EXPECT_EQ(store
                          ->scalar(QStringLiteral("SELECT CDSENHOPER FROM OPERADOR WHERE "
                                                  "CDOPERADOR = 'ANA'"))
                          .toString(),
                      QString::fromLatin1(
                          testCrypto().CriptoPlus("Nova" + std::to_string(changes_) + "xx")));
            EXPECT_EQ(after.size(), before.size() + 1) << "one history row more";
        } else {
            EXPECT_EQ(store
                          ->scalar(QStringLiteral("SELECT IDSTATUSENHA FROM OPERADOR WHERE "
                                                  "CDOPERADOR = 'ANA'"))
                          .toString(),
                      QStringLiteral("I"));
            EXPECT_EQ(after.size(), before.size());
        }
        expectNoTransaction(false);
    }

    // A fault of one statement: armed, the call fails once (one-off) or
    // twice in a row (persistent); disarmed, the call goes through.
    struct Fault {
        const char* statement;
        std::function<void()> arm;
        std::function<void()> disarm;
        std::vector<std::string> fragments;
        bool lockHeldByOther = false;
    };

    void runFaults(Operation op, const std::vector<Fault>& faults) {
        for (const Fault& f : faults) {
            for (const int failures : {1, 2}) {
                SCOPED_TRACE(std::string(f.statement) +
                             (failures == 1 ? " one-off" : " persistent"));
                if (op == Operation::Block) {
                    store->exec(QStringLiteral("UPDATE OPERADOR SET IDSTATUSENHA = 'A'"));
                }
                const QList<QVariantList> before = snapshot();
                f.arm();
                for (int i = 0; i < failures; ++i) {
                    expectFailureLeftNothing(op, before, f.fragments, f.lockHeldByOther);
                }
                f.disarm();
                expectSuccess(op, before);
            }
        }
    }

    // Faults that hold for both operations.
    std::vector<Fault> faults(Operation op) {
        std::vector<Fault> out;
        if (sqlite()) {
            // BEGIN IMMEDIATE waits for the write lock only as long as the busy time-out.
            out.push_back({"BEGIN",
                           [this] {
                               rdm->adcControleSenha.execute(
                                   QStringLiteral("PRAGMA busy_timeout = 100"));
                               holder_.emplace(*store, std::chrono::minutes(1));
                           },
                           [this] { holder_.reset(); },
                           {"StartTrans", "locked"},
                           true});
        }
        // On PostgreSQL a session the store ended before the commit fails
        // nothing: see SessionEndedBeforeTheCommit.
        out.push_back({"UPDATE",
                       [this] { arm("UPDATE"); },
                       [this] { disarm(); },
                       {op == Operation::Change ? "acmUpdSenhaOperador" : "acmBloqueiaSenha",
                        "injected fault in UPDATE"}});
        if (op == Operation::Change) {
            out.push_back({"INSERT",
                           [this] { arm("INSERT"); },
                           [this] { disarm(); },
                           {"acmInsControlSenha", "injected fault in INSERT"}});
        }
        out.push_back({"COMMIT",
                       [this] { arm("COMMIT"); },
                       [this] { disarm(); },
                       {"CommitTrans", sqlite() ? "FOREIGN KEY" : "injected fault in COMMIT"}});
        return out;
    }

    // The service's own session, seen from the store.
    std::string servicePid(const char* condition) {
        for (int i = 0; i < 500; ++i) {
            const QVariant pid = store->scalar(
                QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? AND "
                               "application_name = 'controlesenha' AND ") +
                    QLatin1String(condition),
                {database_});
            if (!pid.isNull()) return pid.toString().toStdString();
            QThread::msleep(10);
        }
        return {};
    }

    void killIdleSession() {
        const std::string pid = servicePid("state = 'idle'");
        ASSERT_FALSE(pid.empty());
        store->exec(QStringLiteral("SELECT pg_terminate_backend(") + QString::fromStdString(pid) +
                    QStringLiteral(")"));
    }

    QString database_;
    int changes_ = 0;
    std::optional<LockHolder> holder_;
};

TEST_P(FaultTest, EachStatementOfAChangeFailsInTurn) {
    runFaults(Operation::Change, faults(Operation::Change));
}

TEST_P(FaultTest, EachStatementOfABlockFailsInTurn) {
    runFaults(Operation::Block, faults(Operation::Block));
}

// Faults of a server's sessions.
class ServerFaultTest : public FaultTest {};

// The store ends the session before the commit was sent: while it was idle
// (a restarted server, an administrator's kill), or while the change is half
// done (the operator row written, the history insert running). Nothing of it
// was committed, so the call runs once more on a new session and goes
// through, written once.
TEST_P(ServerFaultTest, SessionEndedBeforeTheCommit) {
    for (const Operation op : {Operation::Change, Operation::Block}) {
        SCOPED_TRACE(op == Operation::Change ? "idle, change" : "idle, block");
        store->exec(QStringLiteral("UPDATE OPERADOR SET IDSTATUSENHA = 'A'"));
        const QList<QVariantList> before = snapshot();
        killIdleSession();
        expectSuccess(op, before);
    }

    SCOPED_TRACE("in the middle of a change");
    const QList<QVariantList> before = snapshot();
    arm("SLEEP");
    std::string killed;
    std::thread killer([&] {
        // A connection of its own: the service's call blocks this test's thread.
        RawConnection c(*store);
        for (int i = 0; i < 1000 && killed.empty(); ++i) {
            killed = c.scalar(
                "SELECT pid FROM pg_stat_activity WHERE application_name = "
                "'controlesenha' AND wait_event = 'PgSleep' AND datname = '" +
                database_.toStdString() + "'");
            if (killed.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The second run does not sleep.
        c.exec("DELETE FROM FAULT");
        if (!killed.empty()) (void)c.scalar("SELECT pg_terminate_backend(" + killed + ")");
    });
    const Variant r = run(Operation::Change);
    killer.join();
    ASSERT_FALSE(killed.empty()) << "the change never reached the history insert";
    ASSERT_TRUE(r.isString());
    EXPECT_EQ(r.asString(), "");
    const auto after = snapshot();
    EXPECT_EQ(after.size(), before.size() + 1) << "one history row more";
    EXPECT_EQ(
        store
            ->scalar(QStringLiteral("SELECT CDSENHOPER FROM OPERADOR WHERE "
                                    "CDOPERADOR = 'ANA'"))
            .toString(),
        QString::fromLatin1(testCrypto().CriptoPlus("Nova" + std::to_string(changes_) + "xx")));
    expectNoTransaction(false);
}

// The store cannot be reached at all for a while: every call fails, nothing
// is written, and once the store is back the next call works.
TEST_P(ServerFaultTest, StoreUnreachable) {
    const QList<QVariantList> before = snapshot();
    RawConnection admin(qEnvironmentVariable("CONTROLESENHA_TEST_PG").toStdString());
    admin.exec("ALTER DATABASE " + database_.toStdString() + " ALLOW_CONNECTIONS false");
    killIdleSession();
    for (const Operation op : {Operation::Change, Operation::Block, Operation::Change}) {
        const Variant r = run(op);
        ASSERT_TRUE(r.isString());
        EXPECT_NE(r.asString(), "");
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
    }
    try {
        (void)service::wrongAttemptTally(*rdm, "ANA");
        ADD_FAILURE() << "read from a store that takes no connection";
    } catch (const service::Failure& f) {
        EXPECT_EQ(f.reason(), service::FailureReason::StoreUnreachable) << f.text();
    }
    admin.exec("ALTER DATABASE " + database_.toStdString() + " ALLOW_CONNECTIONS true");
    expectSuccess(Operation::Change, before);
}

// A statement time-out set inside a transaction that was rolled back is
// undone with it: the change after a failed one still waits without limit.
TEST_P(ServerFaultTest, CommandsWaitWithoutLimitAfterARollback) {
    for (const char* statement : {"INSERT", "COMMIT"}) {
        SCOPED_TRACE(statement);
        // A query sets the queries' time-out; the change sets its own inside
        // its transaction, which the fault then rolls back.
        (void)service::getControleSenha(*rdm, "ANA", "x");
        const QList<QVariantList> before = snapshot();
        arm(statement);
        expectFailureLeftNothing(Operation::Change, before,
                                 {std::string("injected fault in ") + statement});
        disarm();
        store->exec(QStringLiteral("DELETE FROM FAULTLOG"));
        expectSuccess(Operation::Change, before);
        EXPECT_EQ(store->scalar(QStringLiteral("SELECT TIMEOUT FROM FAULTLOG")).toString(),
                  QStringLiteral("0"));
    }
}

// The state's writes that every terminal and the administrator make: the
// guarded change, the block at the policy's limit, the reset and the
// unblock. Each statement fails in turn, once and then twice in a row: the
// call throws service::Failure with one line that names the fault and no
// password, the store (the operator, the history and the event trail) is
// exactly as before, no transaction is left, and the same call goes
// through once the fault is gone.
enum class StateWrite { GuardedChange, BlockAtLimit, Reset, Unblock };

class StateFaultTest : public FaultTest {
protected:
    static constexpr int kLimit = 3;

    void SetUp() override {
        FaultTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, kLimit);
    }

    QList<QVariantList> everything() {
        return snapshot() +
               store->rows(QStringLiteral("SELECT * FROM EVENTOSENHA ORDER BY NREVENTO")) +
               store->rows(QStringLiteral("SELECT * FROM SENHAWEB ORDER BY CDOPERADOR"));
    }

    // Brings ANA to where the write starts from, with nothing armed.
    void prepare(StateWrite w) {
        ASSERT_TRUE(service::unblockOperator(*rdm, "ANA", actor_));
        if (w == StateWrite::BlockAtLimit) {
            // One wrong password short of the limit.
            for (int i = 1; i < kLimit; ++i) {
                ASSERT_EQ(service::checkCurrentPassword(*rdm, "ANA", "Errada99", actor_).result,
                          service::CurrentPasswordCheck::Result::Wrong);
            }
        } else if (w == StateWrite::Unblock) {
            ASSERT_TRUE(service::blockOperator(*rdm, "ANA", actor_));
        }
    }

    // The write. The password it stores, or the wrong one it types, is left
    // in attempted_ for the check that no failure shows it.
    void write(StateWrite w) {
        switch (w) {
            case StateWrite::GuardedChange: {
                const std::string fresh = "Guard" + std::to_string(++changes_) + "Ok";
                attempted_ = fresh;
                ASSERT_EQ(service::changePassword(*rdm, "ANA", current_, fresh, actor_),
                          service::ChangeResult::Changed);
                current_ = fresh;
                break;
            }
            case StateWrite::BlockAtLimit: {
                const auto check = service::checkCurrentPassword(*rdm, "ANA", "Errada99", actor_);
                EXPECT_EQ(check.result, service::CurrentPasswordCheck::Result::Wrong);
                EXPECT_EQ(check.attempts, kLimit);
                EXPECT_TRUE(check.blocked);
                break;
            }
            case StateWrite::Reset: {
                const std::string fresh = "Reset" + std::to_string(++changes_) + "Ok";
                attempted_ = fresh;
                ASSERT_TRUE(service::resetPassword(*rdm, "ANA", fresh, actor_));
                current_ = fresh;
                break;
            }
            case StateWrite::Unblock:
                ASSERT_TRUE(service::unblockOperator(*rdm, "ANA", actor_));
                break;
        }
    }

    // What the write leaves once it went through.
    void expectWritten(StateWrite w) {
        const auto column = [this](const char* name) {
            return store
                ->scalar(QStringLiteral("SELECT %1 FROM OPERADOR WHERE CDOPERADOR = 'ANA'")
                             .arg(QLatin1String(name)))
                .toString();
        };
        switch (w) {
            case StateWrite::GuardedChange:
            case StateWrite::Reset:
                EXPECT_EQ(column("CDSENHOPER"),
                          QString::fromLatin1(testCrypto().CriptoPlus(current_)));
                EXPECT_EQ(column("IDSTATUSENHA"), QStringLiteral("A"));
                break;
            case StateWrite::BlockAtLimit:
                EXPECT_EQ(column("IDSTATUSENHA"), QStringLiteral("I"));
                break;
            case StateWrite::Unblock:
                EXPECT_EQ(column("IDSTATUSENHA"), QStringLiteral("A"));
                EXPECT_EQ(service::wrongAttemptTally(*rdm, "ANA"), 0);
                break;
        }
    }

    void expectFailed(StateWrite w, const QList<QVariantList>& before, const std::string& fault) {
        const std::string typed = current_;
        attempted_ = "Errada99";
        try {
            write(w);
            ADD_FAILURE() << "went through with the fault armed";
            return;
        } catch (const service::Failure& f) {
            const std::string& text = f.text();
            EXPECT_NE(text.find(fault), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << "more than one line: " << text;
            EXPECT_EQ(text.find(typed), std::string::npos) << text;
            EXPECT_EQ(text.find(attempted_), std::string::npos) << text;
        }
        EXPECT_EQ(current_, typed);
        EXPECT_EQ(everything(), before);
        expectNoTransaction(fault == "locked");
    }

    struct StateFault {
        const char* statement;
        std::function<void()> arm;
        std::function<void()> disarm;
        std::string fragment;  // of the failure's text
    };

    std::vector<StateFault> stateFaults(StateWrite w) {
        std::vector<StateFault> out;
        const auto armed = [this](const char* statement) {
            return [this, statement] { arm(statement); };
        };
        const auto none = [this] { disarm(); };
        // The write lock, taken first (ODBC's driver waits its own time-out:
        // seen once by EachStatementOfAChangeFailsInTurn).
        if (GetParam() == StoreKind::Sqlite) {
            out.push_back({"BEGIN",
                           [this] {
                               rdm->adcControleSenha.execute(
                                   QStringLiteral("PRAGMA busy_timeout = 100"));
                               holder_.emplace(*store, std::chrono::minutes(1));
                           },
                           [this] { holder_.reset(); }, "locked"});
        }
        switch (w) {
            case StateWrite::GuardedChange:
                out.push_back({"UPDATE", armed("UPDATE"), none, "injected fault in UPDATE"});
                out.push_back({"INSERT", armed("INSERT"), none, "injected fault in INSERT"});
                out.push_back(
                    {"EVENT changed", armed("EVENT changed"), none, "injected fault in EVENT"});
                break;
            case StateWrite::BlockAtLimit:
                out.push_back({"EVENT wrong-password", armed("EVENT wrong-password"), none,
                               "injected fault in EVENT"});
                out.push_back({"UPDATE", armed("UPDATE"), none, "injected fault in UPDATE"});
                out.push_back(
                    {"EVENT blocked", armed("EVENT blocked"), none, "injected fault in EVENT"});
                break;
            case StateWrite::Reset:
                out.push_back({"UPDATE", armed("UPDATE"), none, "injected fault in UPDATE"});
                out.push_back({"INSERT", armed("INSERT"), none, "injected fault in INSERT"});
                out.push_back(
                    {"EVENT reset", armed("EVENT reset"), none, "injected fault in EVENT"});
                break;
            case StateWrite::Unblock:
                out.push_back({"UPDATE", armed("UPDATE"), none, "injected fault in UPDATE"});
                out.push_back(
                    {"EVENT unblocked", armed("EVENT unblocked"), none, "injected fault in EVENT"});
                break;
        }
        out.push_back({"COMMIT", armed("COMMIT"), none,
                       sqlite() ? "FOREIGN KEY" : "injected fault in COMMIT"});
        return out;
    }

    void runStateFaults(StateWrite w) {
        for (const StateFault& f : stateFaults(w)) {
            for (const int failures : {1, 2}) {
                SCOPED_TRACE(std::string(f.statement) +
                             (failures == 1 ? " one-off" : " persistent"));
                prepare(w);
                if (HasFatalFailure()) return;
                const QList<QVariantList> before = everything();
                f.arm();
                for (int i = 0; i < failures; ++i) expectFailed(w, before, f.fragment);
                f.disarm();
                write(w);
                expectWritten(w);
                expectNoTransaction(false);
            }
        }
    }

    service::Actor actor_ = service::Actor::administrator();
    std::string current_ = "Antiga11";
    std::string attempted_;
};

TEST_P(StateFaultTest, EachStatementFailsInTurn) {
    for (const auto& [w, name] :
         {std::pair{StateWrite::GuardedChange, "guarded change"},
          std::pair{StateWrite::BlockAtLimit, "block at the limit"},
          std::pair{StateWrite::Reset, "reset"}, std::pair{StateWrite::Unblock, "unblock"}}) {
        SCOPED_TRACE(name);
        runStateFaults(w);
        if (HasFatalFailure()) return;
    }
}

CS_BOTH_STORES(FaultTest);
CS_SERVER_STORES(ServerFaultTest);
CS_BOTH_STORES(StateFaultTest);

}  // namespace
}  // namespace cs::test
