#include "tools/controlesenha/DemoData.h"

#include "host/Criptografa.h"
#include "service/PasswordState.h"
#include "store/DateTime.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace cs::cli {
namespace {

struct DemoOperator {
    const char* code;
    const char* name;
    const char* password;
    const char* mainGroup;
    const char* otherGroup;  // nullptr: none
    const char* branches[2];
    const char* oldPasswords[2];
    int changedDaysAgo;  // the last change; the older passwords 90 days apart before it
    bool reset;          // an administrator's reset since: the operator must change it
};

// Group 1 has password control on; group 2 has it off. The policy's
// passwords live 90 days with 5 days of warning: DEMO's expires in 3 days,
// CAIXA2's was reset by the administrator.
constexpr DemoOperator kOperators[] = {
    {"DEMO",
     "Operador Demo",
     "Demo2024",
     "1",
     nullptr,
     {"001", nullptr},
     {"Demo2023", "Demo2022"},
     87,
     false},
    {"CAIXA2",
     "Caixa Dois",
     "Caixa123",
     "1",
     nullptr,
     {"002", nullptr},
     {nullptr, nullptr},
     0,
     true},
    {"GERENTE",
     "Gerente da Loja",
     "Gerente1",
     "2",
     "1",
     {"001", "002"},
     {nullptr, nullptr},
     10,
     false},
};

using store::ParamDef;
using store::ParamType;

ParamDef text(const char* name) {
    return {QString::fromLatin1(name), ParamType::String, 16};
}
ParamDef moment(const char* name) {
    return {QString::fromLatin1(name), ParamType::DateTime, 16};
}

// The demo data's statements, on the data module's connection. Group codes
// are numbers and travel as their decimal text.
struct DemoStatements {
    explicit DemoStatements(store::Connection& c)
        : policyRows(c, QStringLiteral("demoPolicyRows"), {"SELECT COUNT(*) AS NR FROM PARAMSENHA"},
                     {}, {{{QStringLiteral("NR"), store::FieldType::Integer}}}),
          groupRows(c, QStringLiteral("demoGroupRows"),
                    {"SELECT COUNT(*) AS NR FROM GRUPOPER",
                     "WHERE CDGRUPOPER = CAST(:P_CDGRUPOPER AS INTEGER)"},
                    {text("P_CDGRUPOPER")}, {{{QStringLiteral("NR"), store::FieldType::Integer}}}),
          operatorRows(c, QStringLiteral("demoOperatorRows"),
                       {"SELECT COUNT(*) AS NR FROM OPERADOR WHERE CDOPERADOR = :P_CDOPERADOR"},
                       {text("P_CDOPERADOR")},
                       {{{QStringLiteral("NR"), store::FieldType::Integer}}}),
          insertPolicy(c, QStringLiteral("demoInsertPolicy"),
                       {"INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, "
                        "CDPICTSENHA, NRERROSENHA, QTMINSISINA, IDUTCTRLSEN)",
                        "VALUES (90, 5, 3, :P_CDPICTSENHA, 3, 10, 'S')"},
                       {text("P_CDPICTSENHA")}),
          insertGroup(c, QStringLiteral("demoInsertGroup"),
                      {"INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, IDUTCTRSENOP)",
                       "VALUES (CAST(:P_CDGRUPOPER AS INTEGER), :P_NMGRUPOPER, :P_DSSENHACAIXA, "
                       ":P_IDUTCTRSENOP)"},
                      {text("P_CDGRUPOPER"), text("P_NMGRUPOPER"), text("P_DSSENHACAIXA"),
                       text("P_IDUTCTRSENOP")}),
          insertOperator(c, QStringLiteral("demoInsertOperator"),
                         {"INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, "
                          "DTULTATUSENH, IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, "
                          "CDSENHAOPERWEB)",
                          "VALUES (:P_CDOPERADOR, :P_NMOPERADOR, :P_CDSENHOPER, 'A', :P_AGORA, "
                          "'A', :P_AGORA2, 'A', :P_CDSENHAOPERWEB)"},
                         {text("P_CDOPERADOR"), text("P_NMOPERADOR"), text("P_CDSENHOPER"),
                          moment("P_AGORA"), moment("P_AGORA2"), text("P_CDSENHAOPERWEB")}),
          insertMembership(c, QStringLiteral("demoInsertMembership"),
                           {"INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP)",
                            "VALUES (:P_CDOPERADOR, CAST(:P_CDGRUPOPER AS INTEGER), "
                            ":P_IDMENUPRINOP)"},
                           {text("P_CDOPERADOR"), text("P_CDGRUPOPER"), text("P_IDMENUPRINOP")}),
          insertBranch(c, QStringLiteral("demoInsertBranch"),
                       {"INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (:P_CDOPERADOR, "
                        ":P_CDFILIAL)"},
                       {text("P_CDOPERADOR"), text("P_CDFILIAL")}),
          insertHistory(c, QStringLiteral("demoInsertHistory"),
                        {"INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, "
                         "IDATUCTRLSENHA)",
                         "VALUES (:P_CDOPERADOR, :P_DTALTSENHA, :P_CDSENHALT, 'I')"},
                        {text("P_CDOPERADOR"), moment("P_DTALTSENHA"), text("P_CDSENHALT")}),
          insertReset(c, QStringLiteral("demoInsertReset"),
                      {"INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, "
                       "NMUSUARIOSO, DSDETALHE)",
                       "VALUES (:P_CDOPERADOR, :P_DTEVENTO, 'reset', :P_NMTERMINAL, "
                       ":P_NMUSUARIOSO, 'demo data')"},
                      {text("P_CDOPERADOR"), moment("P_DTEVENTO"), text("P_NMTERMINAL"),
                       text("P_NMUSUARIOSO")}) {}

    static bool any(store::Query& q) {
        q.open();
        const Variant n = q.field(u"NR");
        q.close();
        return !n.isNull() && n.asInt() > 0;
    }

    store::Query policyRows, groupRows, operatorRows;
    store::Command insertPolicy, insertGroup, insertOperator, insertMembership, insertBranch,
        insertHistory, insertReset;
};

}  // namespace

bool addDemoData(service::TrdmControleSenha& rdm) {
    store::Connection& connection = rdm.adcControleSenha;
    const host::Criptografa& crypto = rdm.criptografa();
    // The store's clock, which the password's situation is read against.
    const datetime::DayCount now = service::storeNow(rdm, service::Actor::administrator());
    DemoStatements sql(connection);
    bool added = false;

    store::CursorScope cursor(connection);
    store::Transaction transaction(connection);
    if (!DemoStatements::any(sql.policyRows)) {
        sql.insertPolicy.setParam(u"P_CDPICTSENHA", Variant("XXXXXX[M1][N1]"));
        sql.insertPolicy.execute();
        added = true;
    }
    const struct {
        const char* code;
        const char* name;
        const char* control;
    } groups[] = {{"1", "Caixa", "S"}, {"2", "Gerencia", "N"}};
    for (const auto& g : groups) {
        sql.groupRows.setParam(u"P_CDGRUPOPER", Variant(g.code));
        if (DemoStatements::any(sql.groupRows)) continue;
        sql.insertGroup.setParam(u"P_CDGRUPOPER", Variant(g.code));
        sql.insertGroup.setParam(u"P_NMGRUPOPER", Variant(g.name));
        sql.insertGroup.setParam(u"P_DSSENHACAIXA", Variant("Senha de caixa"));
        sql.insertGroup.setParam(u"P_IDUTCTRSENOP", Variant(g.control));
        sql.insertGroup.execute();
        added = true;
    }
    for (const DemoOperator& op : kOperators) {
        sql.operatorRows.setParam(u"P_CDOPERADOR", Variant(op.code));
        if (DemoStatements::any(sql.operatorRows)) continue;
        const std::string password = op.password;
        store::Command& o = sql.insertOperator;
        o.setParam(u"P_CDOPERADOR", Variant(op.code));
        o.setParam(u"P_NMOPERADOR", Variant(op.name));
        o.setParam(u"P_CDSENHOPER", Variant(crypto.CriptoPlus(password)));
        const datetime::DayCount changed = now - op.changedDaysAgo;
        o.setParam(u"P_AGORA", Variant(changed));
        o.setParam(u"P_AGORA2", Variant(now));
        o.setParam(u"P_CDSENHAOPERWEB", Variant(host::md5Hex(password)));
        o.execute();
        const auto member = [&](const char* group, const char* main) {
            store::Command& m = sql.insertMembership;
            m.setParam(u"P_CDOPERADOR", Variant(op.code));
            m.setParam(u"P_CDGRUPOPER", Variant(group));
            m.setParam(u"P_IDMENUPRINOP", Variant(main));
            m.execute();
        };
        member(op.mainGroup, "S");
        if (op.otherGroup != nullptr) member(op.otherGroup, "N");
        for (const char* branch : op.branches) {
            if (branch == nullptr) continue;
            sql.insertBranch.setParam(u"P_CDOPERADOR", Variant(op.code));
            sql.insertBranch.setParam(u"P_CDFILIAL", Variant(branch));
            sql.insertBranch.execute();
        }
        // Older passwords, so that reusing one is refused: each replaced
        // by a change, the newest by the last one.
        datetime::DayCount replaced = changed;
        for (const char* old : op.oldPasswords) {
            if (old == nullptr) continue;
            sql.insertHistory.setParam(u"P_CDOPERADOR", Variant(op.code));
            sql.insertHistory.setParam(u"P_DTALTSENHA", Variant(replaced));
            sql.insertHistory.setParam(u"P_CDSENHALT", Variant(crypto.CriptoPlus(old)));
            sql.insertHistory.execute();
            replaced -= 90;
        }
        if (op.reset) {
            const service::Actor admin = service::Actor::administrator();
            store::Command& r = sql.insertReset;
            r.setParam(u"P_CDOPERADOR", Variant(op.code));
            r.setParam(u"P_DTEVENTO", Variant(changed));
            const auto textOrNull = [](const std::string& t) {
                return t.empty() ? Variant::null() : Variant(t);
            };
            r.setParam(u"P_NMTERMINAL", textOrNull(admin.terminal));
            r.setParam(u"P_NMUSUARIOSO", textOrNull(admin.osUser));
            r.execute();
        }
        added = true;
    }
    transaction.commit();
    return added;
}

}  // namespace cs::cli
