#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <string>

#include "host/Criptografa.h"
#include "host/HostSettings.h"
#include "service/TrdmControleSenha.h"
#include "tests/support/QtPrinters.h"

namespace cs::test {

// How the module reaches the store: SQLite's and libpq's own interfaces, or
// ODBC (Qt's driver on unixODBC) in front of an SQLite file or of the
// PostgreSQL server.
enum class StoreKind { Sqlite, Postgres, OdbcSqlite, OdbcPostgres };

// The database behind a kind: an SQLite file or the PostgreSQL server.
[[nodiscard]] constexpr StoreKind engineOf(StoreKind kind) noexcept {
    return kind == StoreKind::Sqlite || kind == StoreKind::OdbcSqlite ? StoreKind::Sqlite
                                                                      : StoreKind::Postgres;
}
[[nodiscard]] constexpr bool onSqlite(StoreKind kind) noexcept {
    return engineOf(kind) == StoreKind::Sqlite;
}
[[nodiscard]] constexpr bool throughOdbc(StoreKind kind) noexcept {
    return kind == StoreKind::OdbcSqlite || kind == StoreKind::OdbcPostgres;
}

[[nodiscard]] std::string kindName(StoreKind kind);
inline void PrintTo(StoreKind kind, std::ostream* os) {
    *os << kindName(kind);
}
// For INSTANTIATE_TEST_SUITE_P names.
struct KindName {
    std::string operator()(const ::testing::TestParamInfo<StoreKind>& info) const {
        return kindName(info.param);
    }
};

// The site key every test store uses, so tests can compute encodings.
[[nodiscard]] host::SiteKey testSiteKey();
[[nodiscard]] host::Criptografa testCrypto();
// Writes that key as site.key into a configuration folder.
void writeTestSiteKey(const QString& configDir);

// A real, empty store with the schema: a temporary SQLite file, or a new
// database on the PostgreSQL server named by CONTROLESENHA_TEST_PG. Removed
// when the object goes. Seeding and checking go through a connection of its
// own, never through the code under test.
class TestStore {
public:
    explicit TestStore(StoreKind kind);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // True when a PostgreSQL server is given; tests of that store fail
    // without one unless CONTROLESENHA_TEST_NO_PG=1 skips them.
    [[nodiscard]] static bool postgresConfigured();

    [[nodiscard]] StoreKind kind() const noexcept { return kind_; }
    [[nodiscard]] StoreKind engine() const noexcept { return engineOf(kind_); }
    // The address the module is given (an ODBC one on the ODBC kinds)...
    [[nodiscard]] const QString& url() const noexcept { return url_; }
    // ...and the database's own, for reaching it beside the module.
    [[nodiscard]] const QString& nativeUrl() const noexcept { return nativeUrl_; }
    // The PostgreSQL database's name; empty on SQLite.
    [[nodiscard]] const QString& databaseName() const noexcept { return database_; }
    // Settings whose store is this one and whose configuration folder holds the test key.
    [[nodiscard]] host::HostSettings settings() const;
    // A data module on this store, connected.
    [[nodiscard]] std::unique_ptr<service::TrdmControleSenha> dataModule() const;

    void exec(const QString& sql, const QVariantList& binds = {});
    [[nodiscard]] QVariant scalar(const QString& sql, const QVariantList& binds = {});
    [[nodiscard]] QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    // Every row of the tables as "TABLE:v1|v2|..." (null as <null>), sorted:
    // two snapshots are equal when nothing was written.
    [[nodiscard]] QStringList snapshot(std::initializer_list<const char*> tables);

    // Seeding. Date-times are store text, "YYYY-MM-DD HH:MM:SS.SSS".
    void addGroup(int code, const QString& controlFlag, const QString& dsSenhaCaixa = {});
    void addOperator(const QString& code, const QString& name, const std::string& password,
                     int mainGroup, const QString& branch = QStringLiteral("001"));
    void addMembership(const QString& code, int group, const QString& mainFlag);
    void addBranch(const QString& code, const QString& branch);
    void addHistory(const QString& code, const QString& when, const QString& encoded);
    void setPolicy(const QVariant& control, const QVariant& picture, const QVariant& depth,
                   const QVariant& errors = QVariant());

private:
    StoreKind kind_;
    QTemporaryDir dir_;
    QString url_;
    QString nativeUrl_;
    QString connectionName_;
    QString database_;  // PostgreSQL only
};

// Base of tests that run on both stores.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestStore> store;
    std::unique_ptr<service::TrdmControleSenha> rdm;
};

// Every way of reaching a store.
#define CS_BOTH_STORES(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        , Suite,                                                                                   \
        ::testing::Values(::cs::test::StoreKind::Sqlite, ::cs::test::StoreKind::Postgres,          \
                          ::cs::test::StoreKind::OdbcSqlite, ::cs::test::StoreKind::OdbcPostgres), \
        ::cs::test::KindName())

// The ways of reaching a server, for cases about a server's sessions.
#define CS_SERVER_STORES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                    \
        , Suite,                                                                                 \
        ::testing::Values(::cs::test::StoreKind::Postgres, ::cs::test::StoreKind::OdbcPostgres), \
        ::cs::test::KindName())

}  // namespace cs::test
