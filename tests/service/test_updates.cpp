// Storing a changed password and blocking an operator, on both stores.
#include <gtest/gtest.h>

#include "service/Srv_rev00015.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"
#include "tests/service/OtherTerminal.h"
#include "tests/service/QtPrint.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::setBloqueiaSenha;
using service::setSenhaOperador;

QString latin(const std::string& s) {
    return QString::fromLatin1(s);
}

// The operator row as the store holds it.
struct OperatorRow {
    QString senha, web, status, atu, data;
    bool operator==(const OperatorRow&) const = default;
};

class UpdateTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana"), "Antiga11", 1);
        store->addOperator(QStringLiteral("BIA"), QStringLiteral("Bia"), "Outra22", 1);
    }

    OperatorRow row(const QString& code = QStringLiteral("ANA")) {
        const auto r = store->rows(
            QStringLiteral("SELECT CDSENHOPER, CDSENHAOPERWEB, IDSTATUSENHA, IDATUOPERADOR, "
                           "DTULTATUSENH FROM OPERADOR WHERE CDOPERADOR = ?"),
            {code});
        if (r.isEmpty()) return {};
        return {r[0][0].toString(), r[0][1].toString(), r[0][2].toString(), r[0][3].toString(),
                storeDate(r[0][4])};
    }
    QList<QVariantList> history() {
        return store->rows(QStringLiteral(
            "SELECT CDOPERADOR, CDSENHALT, IDATUCTRLSENHA, DTALTSENHA FROM CONTROLSENHA "
            "ORDER BY DTALTSENHA, CDSENHALT"));
    }
    // Both stores' date-times in the SQLite text form.
    static QString storeDate(const QVariant& v) {
        if (v.isNull()) return {};
        if (v.metaType().id() == QMetaType::QDateTime) {
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        }
        return v.toString();
    }

    Variant change(const QString& code, const std::string& password, const QString& replaced,
                   const char* when = "2025-03-04 05:06:07.890") {
        const double at = datetime::fromStoreText(QString::fromLatin1(when));
        return setSenhaOperador(*rdm, code, latin(testCrypto().CriptoPlus(password)),
                                latin(host::md5Hex(password)), replaced, at, at + 1.0 / 86400);
    }
};

TEST_P(UpdateTest, ChangeStoresRowAndHistoryTogether) {
    const QString old = row().senha;
    const Variant r = change(QStringLiteral("ANA"), "Nova33xx", old);
    ASSERT_TRUE(r.isString());
    EXPECT_EQ(r.asString(), "");

    // The 32-character digest is stored whole, as is every other value.
    const OperatorRow want{latin(testCrypto().CriptoPlus("Nova33xx")),
                           QStringLiteral("f1de89bc481844c4124344dd468febef"), QStringLiteral("A"),
                           QStringLiteral("A"), QStringLiteral("2025-03-04 05:06:08.890")};
    EXPECT_EQ(row(), want);

    const auto h = history();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0][0].toString().trimmed(), QStringLiteral("ANA"));
    EXPECT_EQ(h[0][1].toString(), old);
    EXPECT_EQ(h[0][2].toString(), QStringLiteral("I"));
    EXPECT_EQ(storeDate(h[0][3]), QStringLiteral("2025-03-04 05:06:07.890"));
    // Nothing else changed.
    EXPECT_EQ(row(QStringLiteral("BIA")).senha, latin(testCrypto().CriptoPlus("Outra22")));
}

// What the lookups show afterwards: the new password and date, and the
// replaced one as the newest history row.
TEST_P(UpdateTest, LookupsShowTheChange) {
    const QString old = row().senha;
    ASSERT_EQ(change(QStringLiteral("ANA"), "Nova33xx", old, "2025-01-01 10:00:00.000"),
              Variant(""));
    ASSERT_EQ(change(QStringLiteral("ANA"), "Nova44yy", latin(testCrypto().CriptoPlus("Nova33xx")),
                     "2025-02-01 10:00:00.000"),
              Variant(""));

    store::RecordSet op;
    op.setData(service::getValOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("001")));
    EXPECT_EQ(op.asString(u"CDSENHOPER"), testCrypto().CriptoPlus("Nova44yy"));
    EXPECT_EQ(op.asString(u"IDSTATUSENHA"), "A");
    EXPECT_EQ(op.asString(u"DTULTATUSENH"), "2025-02-01 10:00:01");

    store::RecordSet h;
    h.setData(service::getControlSenha(*rdm, QStringLiteral("ANA")));
    ASSERT_EQ(h.recordCount(), 2);
    EXPECT_EQ(h.asString(u"CDSENHALT"), testCrypto().CriptoPlus("Nova33xx"));
    EXPECT_EQ(h.asString(u"DTALTSENHA"), "2025-02-01 10:00:00");
    h.next();
    EXPECT_EQ(h.asString(u"CDSENHALT"), old.toStdString());
}

// A value longer than its column is refused by the store, never cut to fit:
// the call fails, and nothing of it stays.
TEST_P(UpdateTest, ValueLongerThanItsColumnIsRefusedWhole) {
    const OperatorRow before = row();
    const double at = datetime::fromStoreText(u"2025-03-04 05:06:07.890");
    const Variant r = setSenhaOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("x"),
                                       QString(33, QLatin1Char('a')), before.senha, at, at);
    ASSERT_TRUE(r.isString());
    EXPECT_NE(r.asString(), "");
    EXPECT_NE(r.asString().find("acmUpdSenhaOperador"), std::string::npos) << r.asString();
    EXPECT_EQ(row(), before);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
}

// The empty password is never stored, however the caller encodes it: by the
// empty encoding, the empty password's digest or its encoding.
TEST_P(UpdateTest, EmptyPasswordIsRefusedWhole) {
    const OperatorRow before = row();
    const double at = datetime::fromStoreText(u"2025-03-04 05:06:07.890");
    const struct {
        const char* what;
        QString encoded, digest;
    } cases[] = {
        {"empty encoding", QString(), latin(host::md5Hex("Nova1234"))},
        {"the empty password's digest", latin(testCrypto().CriptoPlus("Nova1234")),
         latin(host::md5Hex(""))},
        {"the empty password's encoding", latin(testCrypto().CriptoPlus("")),
         latin(host::md5Hex("Nova1234"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Variant r = setSenhaOperador(*rdm, QStringLiteral("ANA"), c.encoded, c.digest,
                                           before.senha, at, at);
        ASSERT_TRUE(r.isString());
        EXPECT_NE(r.asString().find("empty password"), std::string::npos) << r.asString();
        EXPECT_EQ(row(), before);
        EXPECT_TRUE(history().isEmpty());
    }
}

// An operator code that names no row: the update changes nothing, the
// history row is still stored, and the call succeeds.
TEST_P(UpdateTest, ChangeOfAnUnknownOperatorStillWritesHistory) {
    EXPECT_EQ(change(QStringLiteral("NINGUEM"), "Nova33xx", QStringLiteral("velha")), Variant(""));
    const auto h = history();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0][0].toString().trimmed(), QStringLiteral("NINGUEM"));
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM OPERADOR")).toInt(), 2);
}

TEST_P(UpdateTest, BlockAndChangeAgain) {
    const OperatorRow before = row();
    EXPECT_EQ(setBloqueiaSenha(*rdm, QStringLiteral("ANA")), Variant(""));
    OperatorRow blocked = before;
    blocked.status = QStringLiteral("I");
    EXPECT_EQ(row(), blocked);
    EXPECT_EQ(row(QStringLiteral("BIA")).status, QStringLiteral("A"));
    // Blocking again, or an operator who does not exist, succeeds.
    EXPECT_EQ(setBloqueiaSenha(*rdm, QStringLiteral("ANA")), Variant(""));
    EXPECT_EQ(setBloqueiaSenha(*rdm, QStringLiteral("NINGUEM")), Variant(""));
    EXPECT_EQ(row(), blocked);
    EXPECT_TRUE(history().isEmpty());

    EXPECT_EQ(change(QStringLiteral("ANA"), "Nova33xx", before.senha), Variant(""));
    EXPECT_EQ(row().status, QStringLiteral("A"));
    EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
}

// The marker column is set by the block as well.
TEST_P(UpdateTest, BlockSetsTheChangeMarker) {
    store->exec(QStringLiteral("UPDATE OPERADOR SET IDATUOPERADOR = NULL"));
    EXPECT_EQ(setBloqueiaSenha(*rdm, QStringLiteral("ANA")), Variant(""));
    EXPECT_EQ(row().atu, QStringLiteral("A"));
    EXPECT_EQ(row(QStringLiteral("BIA")).atu, QString());
}

// A transaction the caller opened is joined, and the call's commit ends it.
TEST_P(UpdateTest, CallerTransactionIsJoinedAndEnded) {
    rdm->StartTrans();
    ASSERT_TRUE(rdm->adcControleSenha.inTransaction());
    EXPECT_EQ(setBloqueiaSenha(*rdm, QStringLiteral("ANA")), Variant(""));
    EXPECT_FALSE(rdm->adcControleSenha.inTransaction());
    EXPECT_EQ(row().status, QStringLiteral("I"));
}

// Another terminal writing at the same moment: the change waits for it and
// then goes through, on SQLite because the transaction asks for the write
// lock at its start and waits on the busy time-out.
TEST_P(UpdateTest, ChangeWaitsForAnotherTerminalsWrite) {
    const QString old = row().senha;
    LockHolder other(*store, std::chrono::milliseconds(300));
    EXPECT_EQ(change(QStringLiteral("ANA"), "Nova33xx", old), Variant(""));
    EXPECT_TRUE(other.released());
    EXPECT_EQ(row().senha, latin(testCrypto().CriptoPlus("Nova33xx")));
    EXPECT_EQ(history().size(), 1);

    LockHolder again(*store, std::chrono::milliseconds(300));
    EXPECT_EQ(setBloqueiaSenha(*rdm, QStringLiteral("ANA")), Variant(""));
    EXPECT_TRUE(again.released());
    EXPECT_EQ(row().status, QStringLiteral("I"));
}

CS_BOTH_STORES(UpdateTest);

}  // namespace
}  // namespace cs::test
