#include "tests/support/TestStore.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <stdexcept>

#include "host/Qel_morvane.h"
#include "store/Cp1252.h"
#include "store/Schema.h"

namespace cs::test {
namespace {

constexpr std::array<std::uint8_t, 32> kKey = {
    0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0,
    0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9a, 0xab, 0xbc, 0xcd, 0xde, 0xef, 0xf1};

QString adminUrl() {
    return qEnvironmentVariable("CONTROLESENHA_TEST_PG");
}

QString uniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(::getpid())
        .arg(counter.fetch_add(1));
}

QSqlDatabase openRaw(const QString& name, const QString& url) {
    // The database's own interface (Qt's SQLite or PostgreSQL driver), never ODBC.
    const store::ConnectionString cs = store::ConnectionString::parse(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(
        cs.backend == store::Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
        name);
    if (cs.backend == store::Backend::Sqlite) {
        db.setDatabaseName(cs.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(cs.host);
        if (cs.port > 0) db.setPort(cs.port);
        db.setUserName(cs.user);
        db.setPassword(cs.password);
        db.setDatabaseName(cs.database);
    }
    if (!db.open()) throw std::runtime_error("test store: " + db.lastError().text().toStdString());
    return db;
}

void run(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        throw std::runtime_error("test store: " + q.lastError().text().toStdString() + " in " +
                                 sql.toStdString());
    }
}

}  // namespace

std::string kindName(StoreKind kind) {
    switch (kind) {
        case StoreKind::Sqlite:
            return "SQLite";
        case StoreKind::Postgres:
            return "PostgreSQL";
        case StoreKind::OdbcSqlite:
            return "OdbcSQLite";
        case StoreKind::OdbcPostgres:
            return "OdbcPostgreSQL";
    }
    return "?";
}

host::SiteKey testSiteKey() {
    return host::SiteKey::fromBytes(kKey);
}
host::Criptografa testCrypto() {
    return host::Criptografa(testSiteKey());
}

bool TestStore::postgresConfigured() {
    return !adminUrl().isEmpty();
}

void writeTestSiteKey(const QString& configDir) {
    QDir().mkpath(configDir);
    QFile key(QDir(configDir).filePath(QStringLiteral("site.key")));
    if (!key.open(QIODevice::WriteOnly)) throw std::runtime_error("test store: cannot write key");
    key.write(QByteArray(reinterpret_cast<const char*>(kKey.data()), kKey.size()).toHex());
    key.close();
    // A site key others may read is refused; the group may share it.
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

TestStore::TestStore(StoreKind kind) : kind_(kind), connectionName_(uniqueName("seed")) {
    if (!dir_.isValid()) throw std::runtime_error("test store: no temporary folder");
    writeTestSiteKey(dir_.filePath(QStringLiteral("config")));

    if (onSqlite(kind)) {
        url_ = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("store.db"));
    } else {
        if (!postgresConfigured()) {
            throw std::runtime_error("CONTROLESENHA_TEST_PG is not set");
        }
        database_ = uniqueName("cstest");
        const QString admin = uniqueName("admin");
        {
            QSqlDatabase db = openRaw(admin, adminUrl());
            run(db, QStringLiteral("CREATE DATABASE ") + database_);
            db.close();
        }
        QSqlDatabase::removeDatabase(admin);
        QUrl u(adminUrl());
        u.setPath(QLatin1Char('/') + database_);
        url_ = u.toString();
    }
    nativeUrl_ = url_;
    // The schema goes in through the code that `init` runs.
    store::Connection c;
    c.setConnectionString(url_);
    c.setCreateIfMissing(true);
    c.setConnected(true);
    store::createSchema(c);
    c.setConnected(false);
    // The Debian drivers as a site would set them up (docs/configuration.md).
    const store::ConnectionString native = store::ConnectionString::parse(url_);
    if (kind == StoreKind::OdbcSqlite) {
        url_ = QStringLiteral(
                   "odbc:Driver=SQLite3;Database=%1;Timeout=10000;FKSupport=1;"
                   "SyncPragma=FULL")
                   .arg(native.path);
    } else if (kind == StoreKind::OdbcPostgres) {
        url_ = QStringLiteral("odbc:Driver=PostgreSQL Unicode;Servername=%1;%2Database=%3;UID=%4")
                   .arg(native.host,
                        native.port > 0 ? QStringLiteral("Port=%1;").arg(native.port) : QString(),
                        native.database, native.user);
    }
    // The store belongs to the test key, as `init` would record it.
    QSqlDatabase db = openRaw(connectionName_, nativeUrl_);
    run(db, QStringLiteral("INSERT INTO CHAVESITE (IDCHAVESITE, DSIMPRESSAO) VALUES (1, '") +
                QString::fromLatin1(testCrypto().fingerprint()) + QStringLiteral("')"));
}

TestStore::~TestStore() {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    if (!database_.isEmpty()) {
        const QString admin = uniqueName("admin");
        try {
            QSqlDatabase db = openRaw(admin, adminUrl());
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + database_ +
                               QStringLiteral(" WITH (FORCE)"));
            db.close();
        } catch (const std::exception&) {
            // The server goes away with the test run anyway.
        }
        QSqlDatabase::removeDatabase(admin);
    }
}

host::HostSettings TestStore::settings() const {
    return host::HostSettings::at(dir_.filePath(QStringLiteral("config")),
                                  dir_.filePath(QStringLiteral("data")))
        .withStore(url_);
}

std::unique_ptr<service::TrdmControleSenha> TestStore::dataModule() const {
    auto rdm = std::make_unique<service::TrdmControleSenha>(settings());
    rdm->adcControleSenha.setConnected(true);
    return rdm;
}

void TestStore::exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(QSqlDatabase::database(connectionName_));
    if (binds.isEmpty()) {
        run(QSqlDatabase::database(connectionName_), sql);
        return;
    }
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) {
        throw std::runtime_error("test store: " + q.lastError().text().toStdString() + " in " +
                                 sql.toStdString());
    }
}

QVariant TestStore::scalar(const QString& sql, const QVariantList& binds) {
    const auto r = rows(sql, binds);
    return r.isEmpty() || r.front().isEmpty() ? QVariant() : r.front().front();
}

QStringList TestStore::snapshot(std::initializer_list<const char*> tables) {
    QStringList all;
    for (const char* table : tables) {
        for (const QVariantList& row :
             rows(QStringLiteral("SELECT * FROM ") + QLatin1String(table))) {
            QStringList cells;
            for (const QVariant& v : row) {
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            all << QLatin1String(table) + u':' + cells.join(u'|');
        }
    }
    all.sort();
    return all;
}

QList<QVariantList> TestStore::rows(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(QSqlDatabase::database(connectionName_));
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) {
        throw std::runtime_error("test store: " + q.lastError().text().toStdString() + " in " +
                                 sql.toStdString());
    }
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
        out << row;
    }
    return out;
}

void TestStore::addGroup(int code, const QString& controlFlag, const QString& dsSenhaCaixa) {
    exec(QStringLiteral("INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, "
                        "IDUTCTRSENOP) VALUES (?, ?, ?, ?)"),
         {code, QStringLiteral("Grupo %1").arg(code), dsSenhaCaixa,
          controlFlag.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(controlFlag)});
}

void TestStore::addOperator(const QString& code, const QString& name, const std::string& password,
                            int mainGroup, const QString& branch) {
    const QVariant now = QStringLiteral("2024-01-02 10:20:30.000");
    exec(QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, "
                        "DTULTATUSENH, IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, "
                        "CDSENHAOPERWEB) VALUES (?, ?, ?, 'A', ?, 'A', ?, 'A', ?)"),
         {code, name, QString::fromLatin1(testCrypto().CriptoPlus(password)), now, now,
          QString::fromLatin1(host::md5Hex(password))});
    if (mainGroup != 0) addMembership(code, mainGroup, QStringLiteral("S"));
    if (!branch.isEmpty()) addBranch(code, branch);
}

void TestStore::addMembership(const QString& code, int group, const QString& mainFlag) {
    exec(QStringLiteral("INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) "
                        "VALUES (?, ?, ?)"),
         {code, group, mainFlag});
}

void TestStore::addBranch(const QString& code, const QString& branch) {
    exec(QStringLiteral("INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (?, ?)"),
         {code, branch});
}

void TestStore::addHistory(const QString& code, const QString& when, const QString& encoded) {
    exec(QStringLiteral("INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, "
                        "IDATUCTRLSENHA) VALUES (?, ?, ?, 'I')"),
         {code, when, encoded});
}

void TestStore::setPolicy(const QVariant& control, const QVariant& picture, const QVariant& depth,
                          const QVariant& errors) {
    exec(QStringLiteral("DELETE FROM PARAMSENHA"));
    const auto orNull = [](const QVariant& v, QMetaType t) {
        return v.isValid() ? v : QVariant(t);
    };
    exec(QStringLiteral("INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, "
                        "CDPICTSENHA, NRERROSENHA, QTMINSISINA, IDUTCTRLSEN) "
                        "VALUES (90, 5, ?, ?, ?, 10, ?)"),
         {orNull(depth, QMetaType::fromType<double>()),
          orNull(picture, QMetaType::fromType<QString>()),
          orNull(errors, QMetaType::fromType<double>()),
          orNull(control, QMetaType::fromType<QString>())});
}

// ---- StoreTest ----

void StoreTest::SetUp() {
    if (!onSqlite(GetParam()) && !TestStore::postgresConfigured()) {
        if (qEnvironmentVariable("CONTROLESENHA_TEST_NO_PG") == QLatin1String("1")) {
            GTEST_SKIP() << "CONTROLESENHA_TEST_NO_PG=1: PostgreSQL tests skipped";
        }
        FAIL() << "CONTROLESENHA_TEST_PG is not set; run the tests through tools/run-tests.sh";
    }
    store = std::make_unique<TestStore>(GetParam());
    rdm = store->dataModule();
}

void StoreTest::TearDown() {
    rdm.reset();
    store.reset();
}

}  // namespace cs::test
