// store::Transaction on both stores: what it commits, what its end rolls
// back, and that a transaction ended elsewhere (another's commit, a dropped
// connection) is never ended again by it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "store/Error.h"
#include "store/Transaction.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using store::Transaction;

// Runs each test on both stores (see CS_BOTH_STORES below), with GetParam() telling which one;
// SetUp gives every test group 1 and operator ANA, whom write() names in each history row.
class TransactionTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // If the base setup skipped the test or failed fatally, stop here, so nothing is added to
        // a store the base setup did not finish preparing.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
    }
    store::Connection& connection() { return rdm->adcControleSenha; }

    // One history row through the module's own command, marked with `tag`.
    void write(const char* tag) {
        // Every row gets the same operator, date and flag, so rows differ only by tag and
        // committed() can tell each write apart by it.
        store::Command& ins = rdm->acmInsControlSenha;
        ins.setParam(u"P_CDOPERADOR", Variant("ANA"));
        ins.setParam(u"P_DTALTSENHA", Variant(45351.75));
        ins.setParam(u"P_CDSENHALT", Variant(tag));
        ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
        ins.execute();
    }
    // The tags committed, as another terminal sees them.
    QStringList committed() {
        // Reads through store->rows rather than connection(), and sorts by tag so lists compare in
        // a fixed order, e.g. "inner" before "outer" below.
        QStringList tags;
        for (const QVariantList& row :
             store->rows(QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA ORDER BY CDSENHALT"))) {
            tags << row.front().toString();
        }
        return tags;
    }
    // Passes only if f throws store::Error of kind Usage; a normal return records "accepted", and
    // any other exception type is not caught here.
    static void expectUsage(const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "accepted";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Usage) << e.what();
        }
    }
};

// The first scope commits, which closes both the Transaction and the connection's transaction; the
// second scope ends without a commit, so leaving it rolls back and only "kept" survives.
TEST_P(TransactionTest, CommitKeepsTheWorkAndLeavingTheScopeRollsItBack) {
    {
        Transaction t(connection());
        write("kept");
        EXPECT_TRUE(t.open());
        EXPECT_TRUE(committed().isEmpty()) << "nothing is seen before the commit";
        t.commit();
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(connection().inTransaction());
    }
    {
        Transaction t(connection());
        write("dropped");
    }
    EXPECT_FALSE(connection().inTransaction());
    EXPECT_EQ(committed(), QStringList{QStringLiteral("kept")});
}

TEST_P(TransactionTest, AnEndedTransactionNeverEndsALaterOne) {
    std::optional<Transaction> first;
    first.emplace(connection());
    write("first");
    // After the rollback, a repeated rollback does nothing, but a commit is a Usage error.
    first->rollback();
    EXPECT_NO_THROW(first->rollback()) << "a second rollback does nothing";
    expectUsage([&] { first->commit(); });

    // Opened while the already ended first object still exists, so first's later destruction
    // happens with this one open.
    Transaction second(connection());
    write("second");
    first.reset();  // its end must not roll back the transaction open now
    EXPECT_TRUE(second.open());
    second.commit();
    EXPECT_EQ(committed(), QStringList{QStringLiteral("second")});
}

TEST_P(TransactionTest, JoinedTransactionIsEndedByWhoeverEndsIt) {
    Transaction outer(connection());
    // A plain Transaction on a connection already in one is a Usage error; only Transaction::join
    // shares it.
    expectUsage([&] { Transaction again(connection()); });
    write("outer");
    {
        Transaction inner(connection(), Transaction::join);
        EXPECT_TRUE(inner.open());
        write("inner");
        // The joined commit commits both writes and ends the shared transaction, so outer can no
        // longer commit.
        inner.commit();
    }
    EXPECT_FALSE(outer.open()) << "ended by the joined one's commit";
    expectUsage([&] { outer.commit(); });
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));

    // One begun outside the class is joined too, and rolled back at the end.
    connection().execute(onSqlite(GetParam()) ? QStringLiteral("BEGIN")
                                              : QStringLiteral("START TRANSACTION"));
    {
        // Joins a transaction begun with raw SQL (BEGIN on SQLite, START TRANSACTION otherwise);
        // leaving the scope without a commit rolls back "outside", so the count stays at the two
        // rows from before.
        Transaction joined(connection(), Transaction::join);
        EXPECT_TRUE(joined.open());
        write("outside");
    }
    EXPECT_FALSE(connection().inTransaction());
    EXPECT_EQ(committed().size(), 2);
}

// Two ways to lose the connection mid-transaction; the server-side one uses PostgreSQL's
// pg_backend_pid and pg_terminate_backend, so it is skipped on SQLite.
TEST_P(TransactionTest, DroppedConnectionLeavesNothingCommitted) {
    const bool sqlite = onSqlite(GetParam());
    const struct {
        const char* what;
        bool serverSide;
    } cases[] = {{"closed by the terminal", false}, {"ended by the server", true}};
    for (const auto& c : cases) {
        if (c.serverSide && sqlite) continue;  // an embedded store has no server
        SCOPED_TRACE(c.what);
        // Reconnects at the start of each case, since the terminal case leaves the connection
        // disconnected.
        connection().setConnected(true);
        {
            Transaction t(connection());
            write("lost");
            if (c.serverSide) {
                // Finds the backend serving connection() and ends it through store, after which a
                // write on connection() throws.
                const Variant pid = connection().scalar(QStringLiteral("SELECT pg_backend_pid()"));
                store->exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.asInt()});
                EXPECT_THROW(write("after"), store::Error);
            } else {
                connection().setConnected(false);
            }
            EXPECT_FALSE(t.open());
            expectUsage([&] { t.commit(); });
        }  // and its end neither throws nor reaches the store
        EXPECT_TRUE(committed().isEmpty());
    }
    // Once reconnected, the same connection begins and commits a new transaction, and only "again"
    // is found, so neither lost transaction left a row behind.
    connection().setConnected(true);
    Transaction t(connection());
    write("again");
    t.commit();
    EXPECT_EQ(committed(), QStringList{QStringLiteral("again")});
}

CS_BOTH_STORES(TransactionTest);

}  // namespace
}  // namespace cs::test
