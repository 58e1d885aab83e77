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

CS_BOTH_STORES(FaultTest);
CS_SERVER_STORES(ServerFaultTest);

}  // namespace
}  // namespace cs::test
