// The operator and history lookups, on both stores.
#include <gtest/gtest.h>

#include "host/Consiste.h"
#include "service/Srv_rev00015.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/RecordSet.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::getControlSenha;
using service::getValOperador;

// Reports a failure text from the service when the result is not a packet, but still loads it, so
// the test goes on and its later checks show what was missing.
store::RecordSet load(const Variant& v) {
    EXPECT_TRUE(v.isPacket()) << (v.isString() ? v.asString() : "not a packet");
    store::RecordSet rs;
    rs.setData(v);
    return rs;
}

std::string text(const store::RecordSet& rs, const char16_t* field) {
    return rs.asString(field);
}

// SetUp seeds group 1 (flag "S", "caixa um"), group 2 (flag "N", "gerencia") and operator ANA in
// group 1 with password Senha123. It stops early when the base fixture skipped or failed, so
// nothing is seeded without a store.
class LookupTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"), QStringLiteral("caixa um"));
        store->addGroup(2, QStringLiteral("N"), QStringLiteral("gerencia"));
        store->addOperator(QStringLiteral("ANA"), QStringLiteral("Ana Souza"), "Senha123", 1);
    }

    // The branch defaults to "001", which these tests treat as a branch ANA may use: HABILITADO
    // reads "S" there.
    store::RecordSet lookup(const char* code, const char* branch = "001") {
        return load(getValOperador(*rdm, QString::fromLatin1(code), QString::fromLatin1(branch)));
    }
};

// The code is padded to twelve characters (ANA plus nine blanks) and still finds ANA. Field names
// are checked by position, and the stored code is compared trimmed.
TEST_P(LookupTest, FoundOperatorFillsTheNineFields) {
    const store::RecordSet rs = lookup("ANA         ");
    ASSERT_EQ(rs.recordCount(), 1);
    const std::vector<const char*> names = {"CDOPERADOR",   "NMOPERADOR",   "CDSENHOPER",
                                            "HABILITADO",   "IDOPERATIVO",  "DSSENHACAIXA",
                                            "DTULTATUSENH", "IDSTATUSENHA", "DTULTACESOPER"};
    ASSERT_EQ(rs.fields().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rs.fields()[i].name, QLatin1String(names[i]));
    }
    EXPECT_EQ(host::Trim(text(rs, u"CDOPERADOR")), "ANA");
    EXPECT_EQ(text(rs, u"NMOPERADOR"), "Ana Souza");
    EXPECT_EQ(text(rs, u"CDSENHOPER"), testCrypto().CriptoPlus("Senha123"));
    EXPECT_EQ(text(rs, u"HABILITADO"), "S");
    EXPECT_EQ(text(rs, u"IDOPERATIVO"), "A");
    EXPECT_EQ(text(rs, u"DSSENHACAIXA"), "caixa um");
    EXPECT_EQ(text(rs, u"DTULTATUSENH"), "2024-01-02 10:20:30");
    EXPECT_EQ(text(rs, u"IDSTATUSENHA"), "A");
}

// IDOPERATIVO and HABILITADO by the column's value and the branch permission.
TEST_P(LookupTest, OperativeFlagFollowsBranchPermission) {
    // column is the value written to IDOPERATIVO; branch is the branch asked for.
    struct Case {
        QVariant column;
        const char* branch;
        const char* idOperativo;
        const char* habilitado;
    };
    // With branch 001, a null, empty or blank column reads "A" and "I" is kept. With branch 999 or
    // an empty branch, IDOPERATIVO is empty and HABILITADO is "N", whatever the column holds.
    const Case cases[] = {
        {QVariant(QMetaType::fromType<QString>()), "001", "A", "S"},
        {QStringLiteral(""), "001", "A", "S"},
        {QStringLiteral(" "), "001", "A", "S"},
        {QStringLiteral("I"), "001", "I", "S"},
        {QStringLiteral("I"), "999", "", "N"},
        {QVariant(QMetaType::fromType<QString>()), "999", "", "N"},
        {QStringLiteral("I"), "", "", "N"},
    };
    for (const Case& c : cases) {
        // The update has no WHERE, so it reaches every operator row; ANA is the only one here.
        store->exec(QStringLiteral("UPDATE OPERADOR SET IDOPERATIVO = ?"), {c.column});
        const store::RecordSet rs = lookup("ANA", c.branch);
        SCOPED_TRACE(std::string("column '") + c.column.toString().toStdString() + "' branch '" +
                     c.branch + "'");
        EXPECT_EQ(text(rs, u"IDOPERATIVO"), c.idOperativo);
        EXPECT_EQ(text(rs, u"HABILITADO"), c.habilitado);
    }
}

// SEMGRUPO belongs to group 0, which has no group row, so it is not found. The final count of 2
// (ANA and SEMGRUPO) shows the quoted code ran no statement of its own.
TEST_P(LookupTest, UnknownOperatorGivesAnEmptyPacketWithTheFields) {
    store->addOperator(QStringLiteral("SEMGRUPO"), QStringLiteral("Sem Grupo"), "x", 0);
    for (const char* code : {"NINGUEM", "SEMGRUPO", "X'; DROP TABLE OPERADOR; --", ""}) {
        SCOPED_TRACE(code);
        const store::RecordSet rs = lookup(code);
        // An empty result still carries all nine field definitions, and reading a field from it
        // gives "".
        EXPECT_EQ(rs.fields().size(), 9u);
        EXPECT_TRUE(rs.isEmpty());
        EXPECT_EQ(text(rs, u"NMOPERADOR"), "");
    }
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT COUNT(*) FROM OPERADOR")).toInt(), 2);
}

// ANA now belongs to groups 1 and 2. The lookup still gives one row, but which group's description
// it carries is not fixed, so either is accepted.
TEST_P(LookupTest, SeveralGroupsGiveOneRowFromTheFirst) {
    store->addMembership(QStringLiteral("ANA"), 2, QStringLiteral("N"));
    const store::RecordSet rs = lookup("ANA");
    ASSERT_EQ(rs.recordCount(), 1);
    const std::string ds = text(rs, u"DSSENHACAIXA");
    EXPECT_TRUE(ds == "caixa um" || ds == "gerencia") << ds;
}

// The 34-character name is cut to its first 20 characters, "Maria Aparecida da C", and compared as
// Windows-1252 bytes.
TEST_P(LookupTest, LongValuesAreCutToTheFieldWidth) {
    store->exec(QStringLiteral("UPDATE OPERADOR SET NMOPERADOR = ?"),
                {QStringLiteral("Maria Aparecida da Conceição Silva")});
    EXPECT_EQ(text(lookup("ANA"), u"NMOPERADOR"), cp1252::fromUnicode(u"Maria Aparecida da C"));
}

// The fraction is dropped, not rounded: 23:59:58.987 reads as 23:59:58, both as text and as the
// stored double (equal to .000). A null date stays a null field.
TEST_P(LookupTest, DatesKeepWholeSecondsAndNullsStayEmpty) {
    store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = ?, DTULTACESOPER = NULL"),
                {QStringLiteral("2025-06-30 23:59:58.987")});
    const store::RecordSet rs = lookup("ANA");
    EXPECT_EQ(text(rs, u"DTULTATUSENH"), "2025-06-30 23:59:58");
    EXPECT_EQ(rs.field(u"DTULTATUSENH").asDouble(),
              datetime::fromStoreText(u"2025-06-30 23:59:58.000"));
    EXPECT_TRUE(rs.field(u"DTULTACESOPER").isNull());
}

// A character without an 8-bit form in a column that is only shown reads as
// "?"; in the code or the password it is a failure text, as nothing could
// match it.
TEST_P(LookupTest, TextWithoutAnEightBitForm) {
    // 名 has no Windows-1252 form and reads "?". é becomes byte 0xE9, and Ł reads "?". The code
    // column is untouched, so its first three characters stay "ANA".
    store->exec(QStringLiteral("UPDATE OPERADOR SET NMOPERADOR = ?"), {QStringLiteral("Ana 名 é")});
    store->exec(QStringLiteral("UPDATE GRUPOPER SET DSSENHACAIXA = ?"),
                {QStringLiteral("caixa Ł")});
    const store::RecordSet rs = lookup("ANA");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(text(rs, u"NMOPERADOR"), "Ana ? \xE9");
    EXPECT_EQ(text(rs, u"DSSENHACAIXA"), "caixa ?");
    EXPECT_EQ(text(rs, u"CDOPERADOR").substr(0, 3), "ANA");

    // An unmappable character in the password turns the whole reply into a failure text that names
    // Windows-1252, instead of a packet.
    store->exec(QStringLiteral("UPDATE OPERADOR SET CDSENHOPER = ?"), {QStringLiteral("x名")});
    const Variant v = getValOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("001"));
    ASSERT_TRUE(v.isString());
    EXPECT_NE(v.asString().find("Windows-1252"), std::string::npos) << v.asString();
}

// No branch named is no branch permitted, even beside a row for the empty branch.
TEST_P(LookupTest, EmptyBranchIsNotPermitted) {
    // A branch row for the empty branch exists, yet both "" and "   " give "N" and an empty
    // IDOPERATIVO, so a blank branch counts as none. Branch 001 keeps "S".
    store->addBranch(QStringLiteral("ANA"), QStringLiteral(""));
    for (const char* branch : {"", "   "}) {
        const store::RecordSet rs = lookup("ANA", branch);
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(text(rs, u"HABILITADO"), "N") << "'" << branch << "'";
        EXPECT_EQ(text(rs, u"IDOPERATIVO"), "");
    }
    EXPECT_EQ(text(lookup("ANA", "001"), u"HABILITADO"), "S");
}

TEST_P(LookupTest, StoreFailureBecomesTheFailureText) {
    // Each dropped table makes its lookup return a failure string naming the query, adqFiliOper or
    // adqControlSenha, instead of a packet.
    store->exec(QStringLiteral("DROP TABLE FILIOPER"));
    const Variant v = getValOperador(*rdm, QStringLiteral("ANA"), QStringLiteral("001"));
    ASSERT_TRUE(v.isString());
    EXPECT_NE(v.asString().find("adqFiliOper"), std::string::npos) << v.asString();

    store->exec(QStringLiteral("DROP TABLE CONTROLSENHA"));
    const Variant h = getControlSenha(*rdm, QStringLiteral("ANA"));
    ASSERT_TRUE(h.isString());
    EXPECT_NE(h.asString().find("adqControlSenha"), std::string::npos) << h.asString();
}

// An empty history gives an empty packet. Rows are added out of date order, and OUTRO's row is
// left out. Newest comes first, and the history date keeps its .500 milliseconds, unlike the
// operator lookup's DTULTATUSENH.
TEST_P(LookupTest, HistoryIsNewestFirstWithItsFourColumns) {
    EXPECT_TRUE(load(getControlSenha(*rdm, QStringLiteral("ANA"))).isEmpty());

    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-01-01 08:00:00.000"),
                      QStringLiteral("old"));
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-03-01 08:00:00.500"),
                      QStringLiteral("newest"));
    store->addHistory(QStringLiteral("ANA"), QStringLiteral("2024-02-01 08:00:00.000"),
                      QStringLiteral("middle"));
    store->addHistory(QStringLiteral("OUTRO"), QStringLiteral("2024-05-01 08:00:00.000"),
                      QStringLiteral("other"));

    // The 12-character form names the same operator.
    store::RecordSet rs = load(getControlSenha(*rdm, QStringLiteral("ANA         ")));
    // CDOPERADOR is a 12-wide string and CDSENHALT a 20-wide string. IDATUCTRLSENHA is checked
    // null on every row.
    ASSERT_EQ(rs.fields().size(), 4u);
    EXPECT_EQ(rs.fields()[0],
              (store::FieldDef{QStringLiteral("CDOPERADOR"), store::FieldType::String, 12}));
    EXPECT_EQ(rs.fields()[2],
              (store::FieldDef{QStringLiteral("CDSENHALT"), store::FieldType::String, 20}));
    std::vector<std::string> order;
    for (rs.first(); !rs.eof(); rs.next()) {
        order.push_back(text(rs, u"CDSENHALT"));
        EXPECT_TRUE(rs.field(u"IDATUCTRLSENHA").isNull()) << "always empty";
    }
    EXPECT_EQ(order, (std::vector<std::string>{"newest", "middle", "old"}));
    rs.first();
    EXPECT_EQ(datetime::toStoreText(rs.field(u"DTALTSENHA").asDouble()),
              QStringLiteral("2024-03-01 08:00:00.500"));
}

CS_BOTH_STORES(LookupTest);

}  // namespace
}  // namespace cs::test
