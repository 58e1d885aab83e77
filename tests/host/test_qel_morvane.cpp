// The host library's store routines: session preparation and failure texts.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "host/Qel_morvane.h"
#include "store/Error.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

// SetUp adds group 1 and operator ANA, so a row naming ANA with a missing group fails on the group
// alone.
class QelMorvaneTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // When the base setup skipped the test (store not available) or failed, there is no usable
        // store to fill.
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Senha123", 1);
    }
    // A query the backend rejects yields "(failed)", so it shows up as a mismatch in EXPECT_EQ
    // instead of ending the test.
    QString sessionValue(const QString& sql) {
        try {
            return QString::fromStdString(rdm->adcControleSenha.scalar(sql).toText());
        } catch (const store::Error&) {
            return QStringLiteral("(failed)");
        }
    }
    bool sqlite() const { return onSqlite(GetParam()); }
};

TEST_P(QelMorvaneTest, SessionIsPreparedForTheStore) {
    using Setting = std::pair<const char*, const char*>;
    // Expected session settings differ by backend. Values are compared as the server reports them,
    // e.g. busy_timeout 10000 ms and statement_timeout "30s".
    const std::vector<Setting> settings =
        sqlite() ? std::vector<Setting>{{"PRAGMA journal_mode", "wal"},
                                        {"PRAGMA foreign_keys", "1"},
                                        {"PRAGMA busy_timeout", "10000"},
                                        {"PRAGMA synchronous", "2"}}  // FULL
                 : std::vector<Setting>{{"SHOW application_name", "controlesenha"},
                                        {"SHOW DateStyle", "ISO, YMD"},
                                        {"SHOW client_encoding", "UTF8"},
                                        {"SHOW client_min_messages", "warning"},
                                        {"SHOW statement_timeout", "30s"}};
    for (const auto& [query, value] : settings) {
        EXPECT_EQ(sessionValue(QString::fromLatin1(query)), QString::fromLatin1(value)) << query;
    }
    // Foreign keys hold on both.
    EXPECT_THROW(rdm->adcControleSenha.execute(QStringLiteral(
                     "INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) VALUES "
                     "('ANA', 99, 'N')")),
                 store::Error);
}

// A constraint violation whose row holds a password-like value: the text
// carries the driver's message and code, never the value.
TEST_P(QelMorvaneTest, FailureTextNeverCarriesABoundValue) {
    // The secret is 26 characters. The first case binds its first 20 ("...Longo#"); the second
    // binds it whole, too wide for the column.
    const std::string secret = "Segr3do#Muito#Longo#Demais";
    const struct {
        const char* what;
        std::function<void()> run;
        const char* component;
        const char* sqliteSays;
        const char* sqliteCode;
        const char* postgresSays;
        const char* postgresCode;
    } cases[] = {
        {"history row without its moment",
         [&] {
             store::Command& ins = rdm->acmInsControlSenha;
             ins.setParam(u"P_CDOPERADOR", Variant("ANA"));
             // The missing moment is what trips the NOT NULL constraint; the other parameters are
             // valid.
             ins.setParam(u"P_DTALTSENHA", Variant::null());
             ins.setParam(u"P_CDSENHALT", Variant(secret.substr(0, 20)));
             ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
             ins.execute();
         },
         "acmInsControlSenha", "NOT NULL constraint failed", "1299", "violates not-null constraint",
         "23502"},
        {"password wider than its column",
         [&] {
             store::Command& upd = rdm->acmUpdSenhaOperador;
             upd.setParam(u"P_CDSENHOPER", Variant(secret));
             upd.setParam(u"P_IDATUOPERADOR", Variant("A"));
             upd.setParam(u"P_DTULTATUSENH", Variant(45351.75));
             upd.setParam(u"P_CDSENHOPERWEB", Variant(secret));
             upd.setParam(u"P_CDOPERADOR", Variant("ANA"));
             upd.execute();
         },
         "acmUpdSenhaOperador", "CHECK constraint failed", "275", "value too long", "22001"},
    };
    // Each case must throw. The text is then checked for the command's name, the driver's message
    // and the code in the form for this connection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "the store accepted it";
        } catch (const std::exception& e) {
            // An empty context is passed, so no prefix is added ahead of the driver text.
            const std::string text = host::ADOExceptionMessage(e, rdm->adcControleSenha, {});
            EXPECT_NE(text.find(c.component), std::string::npos) << text;
            EXPECT_NE(text.find(sqlite() ? c.sqliteSays : c.postgresSays), std::string::npos)
                << text;
            // Through ODBC the code is the SQLSTATE: the server's own on
            // PostgreSQL, the SQLite driver's general one.
            const std::string code =
                throughOdbc(GetParam())
                    ? std::string("[ODBC ") + (sqlite() ? "S1000" : c.postgresCode) + "]"
                    : std::string(sqlite() ? "[SQLite " : "[PostgreSQL ") +
                          (sqlite() ? c.sqliteCode : c.postgresCode) + "]";
            EXPECT_NE(text.find(code), std::string::npos) << text;
            // Three separate pieces are searched, so a partial echo of the value also fails.
            // "Demais" only appears in the second case's binding.
            for (const char* part : {"Segr3do", "Longo", "Demais"}) {
                EXPECT_EQ(text.find(part), std::string::npos) << text;
            }
            // The text must be one line and carry no DETAIL part, which on PostgreSQL can repeat
            // the failing row's values.
            EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
            EXPECT_EQ(text.find("DETAIL"), std::string::npos) << text;
        }
    }
    // Both failed statements must leave the history table empty; the first case's insert did not
    // land.
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM CONTROLSENHA")).toInt(), 0);
}

TEST_P(QelMorvaneTest, OtherFailuresKeepTheirTextAndContext) {
    const store::Connection& c = rdm->adcControleSenha;
    // A failure that is not a store error keeps its what() text as is. A context, when given, is
    // prefixed with ": ".
    EXPECT_EQ(host::ADOExceptionMessage(std::runtime_error("disk full"), c, {}), "disk full");
    EXPECT_EQ(host::ADOExceptionMessage(std::runtime_error("disk full"), c, "getValOperador"),
              "getValOperador: disk full");
    // The text is 8-bit: what has no Windows-1252 form becomes '?'.
    EXPECT_EQ(
        host::ADOExceptionMessage(
            store::Error(store::Error::Kind::Statement, QStringLiteral("falhou \u4E2D ç")), c, {}),
        "falhou ? \xE7");
}

CS_BOTH_STORES(QelMorvaneTest);

}  // namespace
}  // namespace cs::test
