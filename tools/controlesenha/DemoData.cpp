/*
 * Seeds a store with a small fixed demo set inside one transaction: a policy row, two groups and
 * three operators. Each operator comes with memberships, branch grants, older passwords and, for
 * one of them, an administrator's reset. Every part is inserted only when a count query says it is
 * absent, so a second run adds nothing and returns false. An operator already present is skipped
 * whole, its memberships and history included. Dates are counted back from the store's own clock,
 * so password situations come out relative to the store's day.
 */
#include "tools/controlesenha/DemoData.h"

#include "host/Criptografa.h"
#include "service/PasswordState.h"
#include "store/DateTime.h"
#include "store/Statement.h"
#include "store/StatementTexts.h"
#include "store/Transaction.h"

namespace cs::cli {
namespace {

// One demo operator; a nullptr in either two-slot array leaves that slot unused.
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

// The demo data's statements, on the data module's connection.
struct DemoStatements {
    // Each statement is prepared once on the data module's connection and reused with new
    // parameters for every row.
    explicit DemoStatements(store::Connection& c)
        : policyRows(c, store::texts::demoPolicyRows()),
          groupRows(c, store::texts::demoGroupRows()),
          operatorRows(c, store::texts::demoOperatorRows()),
          insertPolicy(c, store::texts::demoInsertPolicy()),
          insertGroup(c, store::texts::demoInsertGroup()),
          insertOperator(c, store::texts::demoInsertOperator()),
          insertMembership(c, store::texts::demoInsertMembership()),
          insertBranch(c, store::texts::demoInsertBranch()),
          insertHistory(c, store::texts::demoInsertHistory()),
          insertReset(c, store::texts::demoInsertReset()) {}

    // The query must return its count in a column named NR. A null or zero count means no row, so
    // the caller goes on to insert.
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

    // The cursor scope and transaction are taken before the first query. Every read and write
    // below therefore shares one transaction, committed only after the last operator.
    store::CursorScope cursor(connection);
    store::Transaction transaction(connection);
    if (!DemoStatements::any(sql.policyRows)) {
        // Six X characters with [M1][N1] ask for at least 6 characters, one capital and one digit.
        // Each demo password meets this.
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
        // The plain password is not stored. The operator row gets CriptoPlus's value, and the web
        // column gets md5Hex's.
        o.setParam(u"P_CDSENHOPER", Variant(crypto.CriptoPlus(password)));
        // Example: DEMO, with changedDaysAgo 87, gets changed = now - 87 as P_AGORA, while
        // P_AGORA2 stays now.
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
        // The main group is marked S and the other N. GERENTE thus has group 2, whose control is
        // off, as its main group and group 1 besides.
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
        // Example for DEMO: Demo2023 is dated now - 87 and Demo2022 now - 177, each step going 90
        // days further back.
        for (const char* old : op.oldPasswords) {
            if (old == nullptr) continue;
            sql.insertHistory.setParam(u"P_CDOPERADOR", Variant(op.code));
            sql.insertHistory.setParam(u"P_DTALTSENHA", Variant(replaced));
            sql.insertHistory.setParam(u"P_CDSENHALT", Variant(crypto.CriptoPlus(old)));
            sql.insertHistory.execute();
            replaced -= 90;
        }
        // CAIXA2's reset is dated on its change day, which is now because changedDaysAgo is 0. It
        // carries the administrator actor's terminal and OS user, or null where they are empty.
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
        // Set for every inserted operator, even one whose optional rows were all empty.
        added = true;
    }
    transaction.commit();
    return added;
}

}  // namespace cs::cli
