// Eight terminals, each a process of its own, changing passwords at once
// against one store: afterwards the history holds one row per successful
// change, and each operator row the last password stored for it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>

#include "tests/service/QtPrint.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

constexpr int kTerminals = 8;
constexpr int kChanges = 25;

QString enc(const std::string& password) {
    return QString::fromLatin1(testCrypto().CriptoPlus(password));
}

// What one terminal reported: the passwords it stored, in order.
struct Report {
    std::vector<std::string> stored;
    std::vector<std::string> failures;
};

class ManyTerminalsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        for (int i = 1; i <= kTerminals; ++i) {
            store->addOperator(code(i), QStringLiteral("Operador"), initial(i), 1);
        }
        // The fixture's own connection has set the store to write-ahead logging.
        if (onSqlite(GetParam())) {
            ASSERT_EQ(store->scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                      QStringLiteral("wal"));
        }
    }

    static QString code(int i) { return QStringLiteral("OP%1").arg(i); }
    static std::string initial(int i) { return "Inicial" + std::to_string(i); }

    // Starts one worker per code at once and collects what each stored.
    std::vector<Report> runTerminals(const std::vector<QString>& codes) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CONTROLESENHA_STORE"), store->url());
        env.insert(QStringLiteral("CONTROLESENHA_CONFIG_DIR"), store->settings().configDir());
        std::vector<std::unique_ptr<QProcess>> workers;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(CS_CHANGE_WORKER),
                     {codes[i], QStringLiteral("w%1").arg(i + 1), QStringLiteral("--count"),
                      QString::number(kChanges)});
            workers.push_back(std::move(p));
        }
        std::vector<Report> reports;
        for (auto& p : workers) {
            EXPECT_TRUE(p->waitForFinished(120000));
            const QString err = QString::fromUtf8(p->readAllStandardError());
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            Report r;
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                if (line.startsWith("OK ")) r.stored.push_back(line.mid(3).toStdString());
                if (line.startsWith("FAIL ")) r.failures.push_back(line.mid(5).toStdString());
            }
            reports.push_back(std::move(r));
        }
        return reports;
    }

    int historyRows(const QString& where = {}) {
        return store
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM CONTROLSENHA") +
                     (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }
    QString column(const char* name, const QString& code) {
        return store
            ->scalar(QStringLiteral("SELECT ") + QLatin1String(name) +
                         QStringLiteral(" FROM OPERADOR WHERE CDOPERADOR = ?"),
                     {code})
            .toString();
    }
};

TEST_P(ManyTerminalsTest, DifferentOperators) {
    std::vector<QString> codes;
    for (int i = 1; i <= kTerminals; ++i) codes.push_back(code(i));
    const std::vector<Report> reports = runTerminals(codes);

    int stored = 0;
    for (int i = 1; i <= kTerminals; ++i) {
        SCOPED_TRACE(code(i).toStdString());
        const Report& r = reports[static_cast<std::size_t>(i - 1)];
        EXPECT_TRUE(r.failures.empty()) << r.failures.front();
        ASSERT_EQ(r.stored.size(), static_cast<std::size_t>(kChanges));
        stored += static_cast<int>(r.stored.size());

        // The row holds the last password, its digest included.
        EXPECT_EQ(column("CDSENHOPER", code(i)), enc(r.stored.back()));
        EXPECT_EQ(column("CDSENHAOPERWEB", code(i)),
                  QString::fromLatin1(host::md5Hex(r.stored.back())));
        EXPECT_EQ(column("IDSTATUSENHA", code(i)), QStringLiteral("A"));
        // The history is the unbroken chain of the replaced passwords.
        QList<QString> want{enc(initial(i))};
        for (std::size_t k = 0; k + 1 < r.stored.size(); ++k) want << enc(r.stored[k]);
        QList<QString> got;
        for (const QVariantList& row :
             store->rows(QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA WHERE CDOPERADOR = "
                                        "? ORDER BY DTALTSENHA, CDSENHALT"),
                         {code(i)})) {
            got << row[0].toString();
        }
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(historyRows(), stored);
}

TEST_P(ManyTerminalsTest, SameOperator) {
    const std::vector<Report> reports = runTerminals(std::vector<QString>(kTerminals, code(1)));

    int stored = 0;
    QSet<QString> everyPassword{enc(initial(1))};
    QSet<QString> lastOfEach;
    for (const Report& r : reports) {
        EXPECT_TRUE(r.failures.empty()) << r.failures.front();
        ASSERT_EQ(r.stored.size(), static_cast<std::size_t>(kChanges));
        stored += static_cast<int>(r.stored.size());
        for (const std::string& p : r.stored) everyPassword << enc(p);
        lastOfEach << enc(r.stored.back());
    }
    EXPECT_EQ(historyRows(), stored);
    EXPECT_EQ(historyRows(QStringLiteral("CDOPERADOR = 'OP1'")), stored);
    // The password that won is the last one some terminal stored: an earlier
    // one of a terminal cannot outlive that terminal's later change.
    EXPECT_TRUE(lastOfEach.contains(column("CDSENHOPER", code(1))))
        << column("CDSENHOPER", code(1)).toStdString();
    // Every history row holds a password that really was the operator's.
    for (const QVariantList& row :
         store->rows(QStringLiteral("SELECT CDSENHALT FROM CONTROLSENHA"))) {
        EXPECT_TRUE(everyPassword.contains(row[0].toString())) << row[0].toString().toStdString();
    }
    // The other operators were not touched.
    for (int i = 2; i <= kTerminals; ++i) EXPECT_EQ(column("CDSENHOPER", code(i)), enc(initial(i)));
}

// Every terminal confirms the same change with the password that was current
// when its form opened, released at once: one wins each round, the others
// lost a race and are never counted as wrong, so the operator is never
// blocked however the rounds are timed.
TEST_P(ManyTerminalsTest, RightPasswordRacesNeverCount) {
    constexpr int kRounds = 200;
    store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
    store->exec(QStringLiteral("UPDATE OPERADOR SET CDSENHOPER = ? WHERE CDOPERADOR = 'OP1'"),
                {enc("Corrida1X")});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CONTROLESENHA_STORE"), store->url());
    env.insert(QStringLiteral("CONTROLESENHA_CONFIG_DIR"), store->settings().configDir());
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 1; i <= kTerminals; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(CS_CHANGE_WORKER),
                 {code(1), QStringLiteral("r%1").arg(i), QStringLiteral("--race"),
                  QString::number(kRounds)});
        ASSERT_TRUE(p->waitForStarted(10000));
        workers.push_back(std::move(p));
    }
    // Each worker's next line; the barrier waits for all of them.
    const auto nextLine = [](QProcess& p) {
        while (!p.canReadLine()) {
            if (!p.waitForReadyRead(60000)) return QByteArray("<none>");
        }
        return p.readLine().trimmed();
    };
    const auto barrier = [&](const QByteArray& expected) {
        for (auto& p : workers) {
            const QByteArray line = nextLine(*p);
            if (line != expected) {
                ADD_FAILURE() << "expected " << expected.toStdString() << ", got "
                              << line.toStdString() << " "
                              << p->readAllStandardError().toStdString();
                return false;
            }
        }
        for (auto& p : workers) p->write("go\n");
        return true;
    };
    std::map<std::string, int> outcomes;
    for (int r = 1; r <= kRounds; ++r) {
        ASSERT_TRUE(barrier("ready"));   // every terminal finished the round before
        ASSERT_TRUE(barrier("opened"));  // every form open on the same password
        int changed = 0;
        for (auto& p : workers) {
            const QByteArray line = nextLine(*p);
            const QByteArray prefix = "round " + QByteArray::number(r) + " ";
            ASSERT_TRUE(line.startsWith(prefix)) << line.toStdString();
            const std::string outcome = line.mid(prefix.size()).toStdString();
            ++outcomes[outcome];
            if (outcome == "changed") ++changed;
        }
        ASSERT_EQ(changed, 1) << "round " << r;
    }
    for (auto& p : workers) {
        p->closeWriteChannel();
        EXPECT_TRUE(p->waitForFinished(30000));
    }
    EXPECT_EQ(outcomes["changed"], kRounds);
    EXPECT_EQ(outcomes["lost"], kRounds * (kTerminals - 1));
    EXPECT_EQ(store
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM EVENTOSENHA WHERE TPEVENTO IN "
                                          "('wrong-password', 'blocked', 'warned')"))
                  .toInt(),
              0);
    EXPECT_EQ(column("IDSTATUSENHA", code(1)), QStringLiteral("A"));
    EXPECT_EQ(column("CDSENHOPER", code(1)), enc("Corrida" + std::to_string(kRounds + 1) + "X"));
    EXPECT_EQ(historyRows(QStringLiteral("CDOPERADOR = 'OP1'")), kRounds);
}

CS_BOTH_STORES(ManyTerminalsTest);

}  // namespace
}  // namespace cs::test
