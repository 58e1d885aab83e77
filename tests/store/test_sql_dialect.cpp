// The store's words for each server: a statement made for one server never
// reaches another, and where the store knows no words of a server's own it
// refuses clearly instead of sending another server's.
#include <gtest/gtest.h>

#include "store/Error.h"
#include "store/SqlDialect.h"
#include "store/StatementTexts.h"

namespace cs::test {
namespace {

using store::Capabilities;
using store::Dialect;

constexpr Capabilities kSqlite{.dialect = Dialect::Sqlite, .immediateBegin = true};
constexpr Capabilities kPostgres{
    .dialect = Dialect::Postgres, .rowLocks = true, .serverClock = true, .nativeDateTimes = true};
// An ODBC server that is neither, with row locks (as the driver found them).
constexpr Capabilities kOther{.dialect = Dialect::Other, .rowLocks = true, .serverClock = true};
// The same, locking the store when a transaction begins instead.
constexpr Capabilities kOtherImmediate{.dialect = Dialect::Other, .immediateBegin = true};

TEST(SqlDialect, EachServerGetsItsOwnWords) {
    const struct {
        const char* what;
        Capabilities server;
        const char* lockRow;
        const char* limit;
        const char* events;  // how the trail's query ends
    } cases[] = {
        {"SQLite", kSqlite, "", "LIMIT 1", "\r\nLIMIT CAST(:P_LIMITE AS INTEGER)"},
        {"PostgreSQL", kPostgres, " FOR UPDATE", "LIMIT 1", "\r\nLIMIT CAST(:P_LIMITE AS INTEGER)"},
        {"another server", kOther, " FOR UPDATE", "LIMIT 1",
         "\r\nLIMIT CAST(:P_LIMITE AS INTEGER)"},
        {"another server locking at begin", kOtherImmediate, "", "LIMIT 1",
         "\r\nLIMIT CAST(:P_LIMITE AS INTEGER)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store::lockRowClause(c.server), QString::fromLatin1(c.lockRow));
        EXPECT_EQ(store::limitClause(c.server, u"1"), QString::fromLatin1(c.limit));
        EXPECT_TRUE(store::texts::events().made(c.server).endsWith(QString::fromLatin1(c.events)));
        // The locked read is the plain read and the lock, nothing else.
        EXPECT_EQ(store::texts::lockedOperatorRow().made(c.server),
                  store::texts::operatorRow().text + QString::fromLatin1(c.lockRow));
    }
}

TEST(SqlDialect, DisplayBytesAreAskedOnlyInTheServersOwnSql) {
    const QString sqlite = store::texts::displayColumns().made(kSqlite);
    EXPECT_TRUE(sqlite.contains(QLatin1String("hex(OP.NMOPERADOR)")));
    EXPECT_FALSE(sqlite.contains(QLatin1String("convert_to")));
    const QString postgres = store::texts::displayColumns().made(kPostgres);
    EXPECT_TRUE(
        postgres.contains(QLatin1String("encode(convert_to(OP.NMOPERADOR, 'UTF8'), 'hex')")));
    try {
        (void)store::texts::displayColumns().made(kOther);
        ADD_FAILURE() << "another server was sent a statement in a foreign SQL";
    } catch (const store::Error& e) {
        EXPECT_EQ(e.kind(), store::Error::Kind::Statement);
        EXPECT_TRUE(e.message().contains(QLatin1String("OP.NMOPERADOR")));
    }
}

}  // namespace
}  // namespace cs::test
