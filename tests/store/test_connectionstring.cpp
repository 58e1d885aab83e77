// Parsing store addresses; no text made from one ever shows its password.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QString>
#include <algorithm>
#include <string>

#include "store/ConnectionString.h"
#include "store/Error.h"
#include "tests/support/QtPrinters.h"

namespace cs::test {
namespace {

using store::Backend;
using store::ConnectionString;

TEST(ConnectionString, ParsesEveryStoreForm) {
    const struct {
        const char* text;
        Backend backend;
        const char* path;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* database;
        const char* redacted;
    } cases[] = {
        {"sqlite:/var/lib/cs/store.db", Backend::Sqlite, "/var/lib/cs/store.db", "", -1, "", "", "",
         "sqlite:/var/lib/cs/store.db"},
        {"sqlite:///var/lib/cs/store.db", Backend::Sqlite, "/var/lib/cs/store.db", "", -1, "", "",
         "", "sqlite:/var/lib/cs/store.db"},
        {"  SQLite:relative.db ", Backend::Sqlite, "relative.db", "", -1, "", "", "",
         "sqlite:relative.db"},
        // A plain path, absolute or relative from here, is an SQLite file.
        {" /var/lib/cs/store.db", Backend::Sqlite, "/var/lib/cs/store.db", "", -1, "", "", "",
         "sqlite:/var/lib/cs/store.db"},
        {"./store.db", Backend::Sqlite, "./store.db", "", -1, "", "", "", "sqlite:./store.db"},
        {"../lojas/store.db", Backend::Sqlite, "../lojas/store.db", "", -1, "", "", "",
         "sqlite:../lojas/store.db"},
        {"postgresql://caixa:S3gr3do@db.loja:5433/senhas", Backend::Postgres, "", "db.loja", 5433,
         "caixa", "S3gr3do", "senhas", "postgresql://caixa@db.loja:5433/senhas"},
        {"postgres://caixa@db.loja/senhas", Backend::Postgres, "", "db.loja", -1, "caixa", "",
         "senhas", "postgresql://caixa@db.loja/senhas"},
        // Reserved characters of a password are percent-encoded.
        {"postgresql://caixa:p%40ss%3Aw%2Fd%3F@h/senhas", Backend::Postgres, "", "h", -1, "caixa",
         "p@ss:w/d?", "senhas", "postgresql://caixa@h/senhas"},
        {"postgresql://caixa:S3gr3do@/senhas?host=/run/postgresql", Backend::Postgres, "",
         "/run/postgresql", -1, "caixa", "S3gr3do", "senhas",
         "postgresql://caixa@/senhas?host=/run/postgresql"},
        {"postgresql://caixa@/senhas?host=/tmp/pg&port=6000", Backend::Postgres, "", "/tmp/pg",
         6000, "caixa", "", "senhas", "postgresql://caixa@:6000/senhas?host=/tmp/pg"},
        // libpq's own parameters pass through; the secret ones are not shown.
        {"postgresql://caixa:S3gr3do@db.loja/senhas?sslmode=verify-full&sslrootcert=/etc/ca.crt"
         "&sslpassword=Ch4ve&application_name=caixa12",
         Backend::Postgres, "", "db.loja", -1, "caixa", "S3gr3do", "senhas",
         "postgresql://caixa@db.loja/senhas?sslmode=verify-full&sslrootcert=/etc/ca.crt"
         "&application_name=caixa12"},
        // Several hosts, as libpq takes them.
        {"postgresql://caixa:S3gr3do@db1:5432,[::1]:5433,db3/"
         "senhas?target_session_attrs=read-write",
         Backend::Postgres, "", "db1,::1,db3", -1, "caixa", "S3gr3do", "senhas",
         "postgresql://caixa@db1:5432,[::1]:5433,db3/senhas?target_session_attrs=read-write"},
        // A pooler's mode, when the address says it, is kept.
        {"postgresql://caixa@pool.loja:6432/senhas?pool_mode=session", Backend::Postgres, "",
         "pool.loja", 6432, "caixa", "", "senhas",
         "postgresql://caixa@pool.loja:6432/senhas?pool_mode=session"},
        {"odbc:LojaSenhas", Backend::Odbc, "", "", -1, "", "", "", "odbc:LojaSenhas"},
        {"odbc:Driver={PostgreSQL Unicode};Servername=db;UID=caixa;PWD={S3g;r3do}", Backend::Odbc,
         "", "", -1, "caixa", "", "", "odbc:Driver={PostgreSQL Unicode};Servername=db;UID=caixa"},
        {"odbc:DSN=Loja;Password=S3gr3do;Database=senhas", Backend::Odbc, "", "", -1, "", "", "",
         "odbc:DSN=Loja;Database=senhas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionString cs = ConnectionString::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(cs.backend, c.backend);
        EXPECT_EQ(cs.path, QString::fromLatin1(c.path));
        EXPECT_EQ(cs.host, QString::fromLatin1(c.host));
        EXPECT_EQ(cs.port, c.port);
        EXPECT_EQ(cs.user, QString::fromLatin1(c.user));
        EXPECT_EQ(cs.password, QString::fromLatin1(c.password));
        EXPECT_EQ(cs.database, QString::fromLatin1(c.database));
        EXPECT_EQ(cs.redacted(), QString::fromLatin1(c.redacted));
    }
}

// Every refusal says what is wrong without repeating the address, so a
// password in it, encoded or not, never reaches a message.
TEST(ConnectionString, MalformedAddressesAreRefusedWithoutThePassword) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "unknown store kind"},
        {"sqlite:", "no SQLite file"},
        {"sqlite://", "no SQLite file"},
        {"mysql://u:Segredo1@h/db", "unknown store kind"},
        {"Segredo1", "unknown store kind"},
        // A bare file name could be a mistyped scheme: ./store.db says it is a file.
        {"store.db", "./relative/path"},
        {"postgresql://u:Segredo1@h", "no database"},
        {"postgresql://u:Segredo1@h/", "no database"},
        {"postgresql://u:Segredo1@h/a/b", "no database"},
        {"postgresql://u:Segredo1@h:porta/db", "not a valid address"},
        {"postgresql://u:Segredo1@h/db?port=cinco", "port is not a number"},
        {"postgresql://u:Segredo1@h/db?sslmod=require", "unknown option"},
        {"postgresql://u:Segredo1@h/db?pool_mode=sometimes", "pool_mode"},
        {"odbc:", "no ODBC data source"},
        {"odbc:Driver={PostgreSQL Unicode;PWD=Segredo1", "not closed"},
        {"postgresql://u:Segredo1@h/db?Segredo1", "unknown option"},
        // Unencoded reserved characters split the password: no part of it may show.
        {"postgresql://u:12?Segredo1@h/db", "unknown option"},
        {"postgresql://u:Se/gredo1@h/db", "not a valid address"},
        {"postgresql://u:Se#gredo1@h/db", "not a valid address"},
        {"postgresql://u:Segredo1@h/db name", "not a valid address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)ConnectionString::parse(QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Connection);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
            EXPECT_EQ(what.find("gredo"), std::string::npos) << what;
        }
    }
}

// The parameters after '?' are the installed libpq's to take or refuse: a
// keyword it does not know would fail only at connect, with libpq's text.
TEST(ConnectionString, LibpqParametersAreTheInstalledLibpqs) {
    const int libpq = PQlibVersion();
    const struct {
        const char* key;
        int since;  // the first libpq that takes it; 0: every one; -1: none
    } cases[] = {
        {"sslmode", 0},
        {"replication", 0},
        {"requiressl", -1},  // dropped by libpq long ago
        {"load_balance_hosts", 160000},
        {"require_auth", 160000},
        {"sslcertmode", 160000},
        {"sslmod", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString text =
            QStringLiteral("postgresql://u:Segredo1@h/db?%1=x").arg(QLatin1String(c.key));
        const bool taken = c.since >= 0 && libpq >= c.since;
        try {
            const ConnectionString cs = ConnectionString::parse(text);
            EXPECT_TRUE(taken) << "accepted by libpq " << libpq;
            ASSERT_EQ(cs.options.size(), 1U);
            EXPECT_EQ(cs.options.front().first, QLatin1String(c.key));
        } catch (const store::Error& e) {
            EXPECT_FALSE(taken) << "refused: " << e.what();
            const std::string what = e.what();
            EXPECT_NE(what.find("unknown option"), std::string::npos) << what;
            EXPECT_EQ(what.find("gredo"), std::string::npos) << what;
            EXPECT_EQ(std::count(what.begin(), what.end(), '\n'), 0) << what;
        }
    }
}

}  // namespace
}  // namespace cs::test
