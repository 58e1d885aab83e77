// The administrator's operators, groups and branches.
#include "service/Administration.h"

#include <algorithm>
#include <map>
#include <set>

#include "service/Calls.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/OperatorRow.h"
#include "service/PasswordRules.h"
#include "service/StoreCare.h"
#include "service/TemporaryPassword.h"
#include "store/StatementTexts.h"

namespace cs::service {
namespace {

// The statements of these acts, on the data module's connection.
struct AdminStatements {
    // Each public act below builds one of these per call, from rdm.adcControleSenha, so every
    // statement it runs shares that one connection; the constructor only binds each statement to
    // its text and runs nothing.
    explicit AdminStatements(store::Connection& c)
        : groupRow(c, store::texts::groupRow()),
          groupList(c, store::texts::groupList()),
          operatorList(c, store::texts::operatorList()),
          operatorBranches(c, store::texts::operatorBranches()),
          branchHolders(c, store::texts::branchHolders()),
          operatorGroups(c, store::texts::operatorGroups()),
          insertGroup(c, store::texts::insertGroup()),
          setGroupControl(c, store::texts::setGroupControl()),
          insertOperator(c, store::texts::insertOperator()),
          renameOperator(c, store::texts::renameOperator()),
          deleteMainGroup(c, store::texts::deleteMainGroup()),
          insertMainGroup(c, store::texts::insertMainGroup()),
          insertBranch(c, store::texts::insertBranch()),
          deleteBranch(c, store::texts::deleteBranch()),
          insertDisabled(c, store::texts::insertDisabled()),
          deleteDisabled(c, store::texts::deleteDisabled()),
          deleteOperatorBranches(c, store::texts::deleteOperatorBranches()),
          deleteOperatorGroups(c, store::texts::deleteOperatorGroups()),
          deleteOperatorRow(c, store::texts::deleteOperatorRow()) {}

    // A query is closed before its parameters are set and opened again, so a query left open by an
    // earlier early return (readGroup returns at eof without closing) does not disturb the next
    // use.
    store::Query groupRow, groupList, operatorList, operatorBranches, branchHolders, operatorGroups;
    // A command is reused by setting all its parameters again before each execute; revokeBranch
    // reads execute's result as the number of rows it touched.
    store::Command insertGroup, setGroupControl, insertOperator, renameOperator, deleteMainGroup,
        insertMainGroup, insertBranch, deleteBranch, insertDisabled, deleteDisabled,
        deleteOperatorBranches, deleteOperatorGroups, deleteOperatorRow;
};

// The operator code as the store returns it: a server's CHAR(12) pads it.
std::string trimmed(std::string code) {
    // find_last_not_of gives npos when the code is empty or all spaces, and npos + 1 wraps to 0,
    // so such a code becomes "". For "AB  " the last non-space is at 1, and erasing from 2 leaves
    // "AB".
    code.erase(code.find_last_not_of(' ') + 1);
    return code;
}

// The group number is bound as its decimal text: group 7 is passed as "7".
Variant groupParam(std::int32_t group) {
    return Variant(std::to_string(group));
}

// Nothing on an unknown group; otherwise its name, control true only when IDUTCTRSENOP is exactly
// "S", and an operator count of 0, since this row does not carry one.
std::optional<GroupInfo> readGroup(AdminStatements& sql, std::int32_t id) {
    store::Query& q = sql.groupRow;
    q.close();
    q.setParam(u"P_CDGRUPOPER", groupParam(id));
    q.open();
    if (q.eof()) return std::nullopt;
    GroupInfo g{id, q.fieldText(u"NMGRUPOPER"), q.fieldText(u"IDUTCTRSENOP") == "S", 0};
    q.close();
    return g;
}

// A branch counts as known only when its NR count is non-null and above zero; a null or zero NR
// makes it unknown.
bool branchKnown(AdminStatements& sql, const std::string& branch) {
    store::Query& q = sql.branchHolders;
    q.close();
    q.setParam(u"P_CDFILIAL", Variant(branch));
    q.open();
    const Variant n = q.field(u"NR");
    q.close();
    return !n.isNull() && n.asInt() > 0;
}

// Only the result and the subject are set; every other field of the outcome keeps its default.
AdminOutcome refusal(AdminResult result, std::string subject = {}) {
    AdminOutcome o;
    o.result = result;
    o.subject = std::move(subject);
    return o;
}

// Stamps the event with storeNow for the actor, so events carry the store's clock, not this
// machine's.
void event(TrdmControleSenha& rdm, const std::optional<std::string>& code, EventKind kind,
           const std::string& detail, const Actor& actor) {
    calls::appendEvent(rdm, code, kind, detail, actor, storeNow(rdm, actor));
}

// The operator's row, groups and branches as a new operator gets them.
void insertOperatorRows(TrdmControleSenha& rdm, AdminStatements& sql, const OperatorEntry& entry,
                        const NewPassword& password) {
    // Writes in this order: the operator row with its encoded password, the salted digest when
    // there is one, the main group, then one row per listed branch. Without an MD5 web digest the
    // web column gets null.
    store::Command& o = sql.insertOperator;
    o.setParam(u"P_CDOPERADOR", Variant(entry.code));
    o.setParam(u"P_NMOPERADOR", Variant(entry.name));
    o.setParam(u"P_CDSENHOPER", Variant(password.encoded));
    o.setParam(u"P_CDSENHAOPERWEB", password.md5 ? Variant(*password.md5) : Variant::null());
    o.execute();
    // A new operator has no salted digest to replace: one is written only
    // under the argon2id web digest.
    if (password.phc) writeSaltedDigest(rdm, entry.code, password.phc);
    // The main group row is written after the operator row it refers to.
    sql.insertMainGroup.setParam(u"P_CDOPERADOR", Variant(entry.code));
    sql.insertMainGroup.setParam(u"P_CDGRUPOPER", groupParam(entry.group));
    sql.insertMainGroup.execute();
    // One insertBranch run per listed branch, in the entry's order.
    for (const std::string& b : entry.branches) {
        sql.insertBranch.setParam(u"P_CDOPERADOR", Variant(entry.code));
        sql.insertBranch.setParam(u"P_CDFILIAL", Variant(b));
        sql.insertBranch.execute();
    }
}

// Runs the delete and then the insert, both bound to the same code and group, so the insert always
// follows whatever the delete statement removes.
void setMainGroup(AdminStatements& sql, const std::string& code, std::int32_t group) {
    sql.deleteMainGroup.setParam(u"P_CDOPERADOR", Variant(code));
    sql.deleteMainGroup.setParam(u"P_CDGRUPOPER", groupParam(group));
    sql.deleteMainGroup.execute();
    sql.insertMainGroup.setParam(u"P_CDOPERADOR", Variant(code));
    sql.insertMainGroup.setParam(u"P_CDGRUPOPER", groupParam(group));
    sql.insertMainGroup.execute();
}

// Serves both insertBranch and deleteBranch: both take the operator code and the branch and are
// run at once.
void branchRow(store::Command& c, const std::string& code, const std::string& branch) {
    c.setParam(u"P_CDOPERADOR", Variant(code));
    c.setParam(u"P_CDFILIAL", Variant(branch));
    c.execute();
}

// A null or other non-number moment is absent rather than day 0; a number is taken as a day count.
std::optional<datetime::DayCount> momentOf(const Variant& v) {
    if (!v.isNumber()) return std::nullopt;
    return v.asDouble();
}

// The operators (all, or the one code names) with their situation now.
std::vector<OperatorSummary> readOperators(TrdmControleSenha& rdm, AdminStatements& sql,
                                           const std::optional<std::string>& code,
                                           const Policy& policy, datetime::DayCount now) {
    // The limit of wrong attempts is worked out once from the policy, not for each row; an unset
    // errorLimit reaches attemptLimitOf as null.
    const std::optional<std::int32_t> limit =
        attemptLimitOf(policy.errorLimit ? Variant(*policy.errorLimit) : Variant::null());
    std::vector<OperatorSummary> list;
    store::Query& q = sql.operatorList;
    q.close();
    // P_TODOS "S" lists every operator and "N" only the one code names; when listing all, the code
    // parameter is bound as an empty string.
    q.setParam(u"P_TODOS", Variant(code ? "N" : "S"));
    q.setParam(u"P_CDOPERADOR", Variant(code.value_or(std::string())));
    // Each row yields one summary whose situation situationAt works out at the single moment now,
    // so every operator in the list is judged at the same instant.
    for (q.open(); !q.eof(); q.next()) {
        OperatorSummary s;
        s.code = trimmed(q.fieldText(u"CDOPERADOR"));
        s.name = q.fieldText(u"NMOPERADOR");
        const Variant group = q.field(u"CDGRUPOPER");
        // A null main group leaves mainGroup unset.
        if (!group.isNull()) s.mainGroup = group.asInt();
        s.lastChange = momentOf(q.field(u"DTULTATUSENH"));
        SituationFacts facts;
        // Each flag is true only for its exact letter (IDDESATIVADO "S", IDSTATUSENHA "I",
        // IDTROCAOBRIGATORIA "S"); any other value, null included, reads as false.
        facts.disabled = q.fieldText(u"IDDESATIVADO") == "S";
        facts.blocked = q.fieldText(u"IDSTATUSENHA") == "I";
        facts.resetSinceChange = q.fieldText(u"IDTROCAOBRIGATORIA") == "S";
        facts.lastChange = s.lastChange;
        facts.expiryDays = policy.expiryDays;
        facts.warningDays = policy.warningDays;
        facts.attemptLimit = limit;
        const Variant tally = q.field(u"NRTENTATIVAS");
        // A null tally counts as no wrong attempts.
        facts.wrongAttempts = tally.isNull() ? 0 : tally.asInt();
        s.situation = situationAt(facts, now);
        list.push_back(std::move(s));
    }
    q.close();

    // The branches, in the same order of codes: one pass over both.
    store::Query& b = sql.operatorBranches;
    b.close();
    b.setParam(u"P_TODOS", Variant(code ? "N" : "S"));
    b.setParam(u"P_CDOPERADOR", Variant(code.value_or(std::string())));
    auto at = list.begin();
    for (b.open(); !b.eof(); b.next()) {
        const std::string holder = trimmed(b.fieldText(u"CDOPERADOR"));
        while (at != list.end() && at->code < holder) ++at;
        // Once the list is exhausted no later branch row can match, so the pass stops.
        if (at == list.end()) break;
        if (at->code == holder) at->branches.push_back(b.fieldText(u"CDFILIAL"));
    }
    b.close();
    (void)rdm;
    return list;
}

// A first password that no terminal could type back is never stored.
std::optional<AdminOutcome> unstorable(const std::string& password) {
    // An empty password is refused first; otherwise the outcome carries the position of the first
    // character that cannot be typed.
    if (password.empty()) return refusal(AdminResult::EmptyPassword);
    if (const std::optional<std::size_t> at = firstUntypable(password)) {
        AdminOutcome o = refusal(AdminResult::Untypable);
        o.untypableAt = *at;
        return o;
    }
    return std::nullopt;
}

}  // namespace

// The password is checked and encoded before the write begins. Inside it the checks run in order
// (code taken, group missing, branch unknown, outside the picture), and each refusal returns
// before any row is written and without a commit.
AdminOutcome addOperator(TrdmControleSenha& rdm, const OperatorEntry& entry,
                         const std::string& password, const AddOptions& options,
                         const Actor& actor) {
    if (std::optional<AdminOutcome> bad = unstorable(password)) return *bad;
    const NewPassword encoded = encodeNewPassword(rdm, password);
    AdminStatements sql(rdm.adcControleSenha);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        // Reads through rdm.operatorRow; any row found for the code refuses the add with the code
        // as subject.
        if (readOperator(rdm, rdm.operatorRow, entry.code)) {
            return refusal(AdminResult::OperatorExists, entry.code);
        }
        if (!readGroup(sql, entry.group)) {
            return refusal(AdminResult::NoGroup, std::to_string(entry.group));
        }
        // With newBranches set the branches are not checked, so an operator may bring branches
        // that no one holds yet.
        if (!options.newBranches) {
            for (const std::string& b : entry.branches) {
                if (!branchKnown(sql, b)) return refusal(AdminResult::UnknownBranch, b);
            }
        }
        AdminOutcome outcome;
        // A generated password skips the picture check; a typed one is judged against the picture
        // of the policy read inside this write.
        if (!options.generated) {
            outcome.verdict = judgePicture(readPolicy(rdm).picture, password);
            if (outcome.verdict.status != VerdictStatus::Accepted) {
                outcome.result = AdminResult::OutsidePicture;
                return outcome;
            }
        }
        insertOperatorRows(rdm, sql, entry, encoded);
        // The event's detail marks a generated password, and is empty for a typed one.
        event(rdm, entry.code, EventKind::OperatorAdded,
              options.generated ? "generated password" : "", actor);
        transaction.commit();
        return outcome;
    });
}

// The policy is read before the write begins and only feeds readOperators; the operator is locked
// first, and renaming to the name it already has is refused as Unchanged, with nothing written.
AdminOutcome renameOperator(TrdmControleSenha& rdm, const std::string& code,
                            const std::string& name, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    const Policy policy = readPolicy(rdm);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        if (!lockOperator(rdm, code)) return refusal(AdminResult::NoOperator, code);
        const std::vector<OperatorSummary> now =
            readOperators(rdm, sql, code, policy, storeNow(rdm, actor));
        if (!now.empty() && now.front().name == name) return refusal(AdminResult::Unchanged);
        sql.renameOperator.setParam(u"P_NMOPERADOR", Variant(name));
        sql.renameOperator.setParam(u"P_CDOPERADOR", Variant(code));
        sql.renameOperator.execute();
        event(rdm, code, EventKind::OperatorRenamed, {}, actor);
        transaction.commit();
        return AdminOutcome{};
    });
}

// The locked row decides: asking for the state it already has is refused as Unchanged. Disabling
// inserts a row stamped with the store's now, enabling deletes it, and the event reuses that same
// now.
AdminOutcome setOperatorDisabled(TrdmControleSenha& rdm, const std::string& code, bool disabled,
                                 const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        const std::optional<OperatorState> row = lockOperator(rdm, code);
        if (!row) return refusal(AdminResult::NoOperator, code);
        if (row->disabled == disabled) return refusal(AdminResult::Unchanged);
        const datetime::DayCount now = storeNow(rdm, actor);
        if (disabled) {
            sql.insertDisabled.setParam(u"P_CDOPERADOR", Variant(code));
            sql.insertDisabled.setParam(u"P_DTDESATIVACAO", Variant(now));
            sql.insertDisabled.execute();
        } else {
            sql.deleteDisabled.setParam(u"P_CDOPERADOR", Variant(code));
            sql.deleteDisabled.execute();
        }
        calls::appendEvent(rdm, code,
                           disabled ? EventKind::OperatorDisabled : EventKind::OperatorEnabled, {},
                           actor, now);
        transaction.commit();
        return AdminOutcome{};
    });
}

// Deletes, in this order, the operator's branches, groups, disabled row and then the operator row,
// and writes an empty salted digest, all before the single commit.
AdminOutcome removeOperator(TrdmControleSenha& rdm, const std::string& code, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        if (!lockOperator(rdm, code)) return refusal(AdminResult::NoOperator, code);
        for (store::Command* c : {&sql.deleteOperatorBranches, &sql.deleteOperatorGroups,
                                  &sql.deleteDisabled, &sql.deleteOperatorRow}) {
            c->setParam(u"P_CDOPERADOR", Variant(code));
            c->execute();
        }
        writeSaltedDigest(rdm, code, std::nullopt);
        event(rdm, code, EventKind::OperatorRemoved, {}, actor);
        transaction.commit();
        return AdminOutcome{};
    });
}

// Blocking an operator already blocked is refused as Unchanged. Unblocking an operator that is not
// blocked goes on only while wrong attempts are counted: with 2 counted it runs
// unblockOperatorRow; with 0 or a null count it is refused as Unchanged.
AdminOutcome setOperatorBlocked(TrdmControleSenha& rdm, const std::string& code, bool blocked,
                                const Actor& actor) {
    return calls::write(rdm, [&](store::Transaction& transaction) {
        const std::optional<OperatorState> row = lockOperator(rdm, code);
        if (!row) return refusal(AdminResult::NoOperator, code);
        if (blocked) {
            if (row->blocked) return refusal(AdminResult::Unchanged);
            rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(code));
            rdm.acmBloqueiaSenha.execute();
            event(rdm, code, EventKind::Blocked, "administrator", actor);
        } else {
            // An unblock also clears the count of wrong attempts: with one
            // to clear it changes something even when there is no block.
            if (!row->blocked) {
                store::Query& q = rdm.wrongAttemptCount;
                q.close();
                q.setParam(u"P_CDOPERADOR", Variant(code));
                // The count query takes the code in two parameters, so both are bound.
                q.setParam(u"P_CDOPERADOR2", Variant(code));
                q.open();
                const Variant n = q.field(u"NRTENTATIVAS");
                q.close();
                if (n.isNull() || n.asInt() == 0) return refusal(AdminResult::Unchanged);
            }
            rdm.unblockOperatorRow.setParam(u"P_CDOPERADOR", Variant(code));
            rdm.unblockOperatorRow.execute();
            event(rdm, code, EventKind::Unblocked, {}, actor);
        }
        transaction.commit();
        return AdminOutcome{};
    });
}

// A group number already present is refused as GroupExists; control is written as "S" or "N". The
// event names no operator, and its detail reads, for group 7 with control, "group 7, control S".
AdminOutcome addGroup(TrdmControleSenha& rdm, const GroupInfo& group, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        if (readGroup(sql, group.id)) {
            return refusal(AdminResult::GroupExists, std::to_string(group.id));
        }
        sql.insertGroup.setParam(u"P_CDGRUPOPER", groupParam(group.id));
        sql.insertGroup.setParam(u"P_NMGRUPOPER", Variant(group.name));
        sql.insertGroup.setParam(u"P_IDUTCTRSENOP", Variant(group.control ? "S" : "N"));
        sql.insertGroup.execute();
        event(rdm, std::nullopt, EventKind::GroupAdded,
              "group " + std::to_string(group.id) + (group.control ? ", control S" : ", control N"),
              actor);
        transaction.commit();
        return AdminOutcome{};
    });
}

// Unknown group: NoGroup; a control equal to the stored one: Unchanged, with nothing written.
AdminOutcome setGroupControl(TrdmControleSenha& rdm, std::int32_t group, bool control,
                             const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        const std::optional<GroupInfo> now = readGroup(sql, group);
        if (!now) return refusal(AdminResult::NoGroup, std::to_string(group));
        if (now->control == control) return refusal(AdminResult::Unchanged);
        sql.setGroupControl.setParam(u"P_IDUTCTRSENOP", Variant(control ? "S" : "N"));
        sql.setGroupControl.setParam(u"P_CDGRUPOPER", groupParam(group));
        sql.setGroupControl.execute();
        event(rdm, std::nullopt, EventKind::GroupChanged,
              "group " + std::to_string(group) + (control ? ", control S" : ", control N"), actor);
        transaction.commit();
        return AdminOutcome{};
    });
}

// A branch the operator already holds is refused as Unchanged before its existence is checked;
// newBranch skips that check, so an unheld branch may be granted.
AdminOutcome grantBranch(TrdmControleSenha& rdm, const std::string& code, const std::string& branch,
                         bool newBranch, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    const Policy policy = readPolicy(rdm);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        if (!lockOperator(rdm, code)) return refusal(AdminResult::NoOperator, code);
        const std::vector<OperatorSummary> now =
            readOperators(rdm, sql, code, policy, storeNow(rdm, actor));
        if (!now.empty() &&
            std::ranges::find(now.front().branches, branch) != now.front().branches.end()) {
            return refusal(AdminResult::Unchanged);
        }
        if (!newBranch && !branchKnown(sql, branch)) {
            return refusal(AdminResult::UnknownBranch, branch);
        }
        branchRow(sql.insertBranch, code, branch);
        event(rdm, code, EventKind::BranchGranted, "branch " + branch, actor);
        transaction.commit();
        return AdminOutcome{};
    });
}

// No prior lookup of the branch: a delete that touches no row means the operator did not hold it,
// and the act ends as Unchanged without an event or a commit.
AdminOutcome revokeBranch(TrdmControleSenha& rdm, const std::string& code,
                          const std::string& branch, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        if (!lockOperator(rdm, code)) return refusal(AdminResult::NoOperator, code);
        sql.deleteBranch.setParam(u"P_CDOPERADOR", Variant(code));
        sql.deleteBranch.setParam(u"P_CDFILIAL", Variant(branch));
        if (sql.deleteBranch.execute() == 0) return refusal(AdminResult::Unchanged);
        event(rdm, code, EventKind::BranchRevoked, "branch " + branch, actor);
        transaction.commit();
        return AdminOutcome{};
    });
}

// A null operator count for a group reads as 0.
std::vector<GroupInfo> groups(TrdmControleSenha& rdm) {
    AdminStatements sql(rdm.adcControleSenha);
    return calls::read(rdm, [&] {
        std::vector<GroupInfo> list;
        store::Query& q = sql.groupList;
        q.close();
        for (q.open(); !q.eof(); q.next()) {
            const Variant n = q.field(u"NROPERADORES");
            list.push_back({q.field(u"CDGRUPOPER").asInt(), q.fieldText(u"NMGRUPOPER"),
                            q.fieldText(u"IDUTCTRSENOP") == "S", n.isNull() ? 0 : n.asInt()});
        }
        q.close();
        return list;
    });
}

std::vector<OperatorSummary> operators(TrdmControleSenha& rdm, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    const Policy policy = readPolicy(rdm);
    return calls::read(
        rdm, [&] { return readOperators(rdm, sql, std::nullopt, policy, storeNow(rdm, actor)); });
}

// Nothing for an unknown code; otherwise the summary plus each group of the operator, with its
// IDMENUPRINOP flag (true only for "S").
std::optional<OperatorDetails> operatorDetails(TrdmControleSenha& rdm, const std::string& code,
                                               const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    const Policy policy = readPolicy(rdm);
    return calls::read(rdm, [&]() -> std::optional<OperatorDetails> {
        std::vector<OperatorSummary> one =
            readOperators(rdm, sql, code, policy, storeNow(rdm, actor));
        if (one.empty()) return std::nullopt;
        OperatorDetails d{std::move(one.front()), {}};
        store::Query& q = sql.operatorGroups;
        q.close();
        q.setParam(u"P_CDOPERADOR", Variant(code));
        for (q.open(); !q.eof(); q.next()) {
            d.groups.push_back({q.field(u"CDGRUPOPER").asInt(), q.fieldText(u"NMGRUPOPER"),
                                q.fieldText(u"IDMENUPRINOP") == "S"});
        }
        q.close();
        return d;
    });
}

// Works in two passes inside one write: first every row is checked and its change worked out
// against one reading of the store, then, unless this is a dry run, the changes are written. Any
// refusal clears the list of changes, names the row's line and returns without a commit.
ImportOutcome importOperators(TrdmControleSenha& rdm, const std::vector<ImportRow>& rows,
                              const ImportOptions& options, const Actor& actor) {
    AdminStatements sql(rdm.adcControleSenha);
    const Policy policy = readPolicy(rdm);
    // Judging an empty password yields the picture's demands (capital letters, digits, least
    // length) from which each new operator's temporary password is made.
    const Verdict demands = judgePicture(policy.picture, {});
    return calls::write(rdm, [&](store::Transaction& transaction) {
        ImportOutcome result;
        // A refusal keeps no partial list: changes is emptied and only the outcome and the line of
        // the refused row remain.
        const auto refuse = [&](const ImportRow& row, AdminResult why, std::string subject) {
            result.outcome = refusal(why, std::move(subject));
            result.line = row.line;
            result.changes.clear();
            return result;
        };
        // What the store holds, read once: the check of 10,000 rows asks it
        // nothing more.
        const datetime::DayCount now = storeNow(rdm, actor);
        std::map<std::string, OperatorSummary> existing;
        std::set<std::string> branches;
        // A branch counts as known when some existing operator holds it; branches that earlier
        // rows of this import bring do not count, since the set is never updated.
        for (OperatorSummary& s : readOperators(rdm, sql, std::nullopt, policy, now)) {
            for (const std::string& b : s.branches) branches.insert(b);
            existing.emplace(s.code, std::move(s));
        }
        std::set<std::int32_t> groupIds;
        {
            store::Query& q = sql.groupList;
            q.close();
            for (q.open(); !q.eof(); q.next()) groupIds.insert(q.field(u"CDGRUPOPER").asInt());
            q.close();
        }

        std::set<std::string> seen;
        for (const ImportRow& row : rows) {
            const OperatorEntry& entry = row.entry;
            // A code repeated in the rows is refused at its second row.
            if (!seen.insert(entry.code).second) {
                return refuse(row, AdminResult::CodeRepeated, entry.code);
            }
            if (!groupIds.contains(entry.group)) {
                return refuse(row, AdminResult::NoGroup, std::to_string(entry.group));
            }
            if (!options.newBranches) {
                for (const std::string& b : entry.branches) {
                    if (!branches.contains(b)) return refuse(row, AdminResult::UnknownBranch, b);
                }
            }
            ImportChange change;
            change.code = entry.code;
            const auto found = existing.find(entry.code);
            // A new operator is marked Added with all its listed branches granted. A known one is
            // compared field by field, and it is Same when its name, main group and branches all
            // match.
            if (found == existing.end()) {
                change.kind = ImportChange::Kind::Added;
                change.granted = entry.branches;
            } else {
                const OperatorSummary& had = found->second;
                change.renamed = had.name != entry.name;
                change.groupChanged = had.mainGroup != entry.group;
                for (const std::string& b : entry.branches) {
                    if (std::ranges::find(had.branches, b) == had.branches.end()) {
                        change.granted.push_back(b);
                    }
                }
                for (const std::string& b : had.branches) {
                    if (std::ranges::find(entry.branches, b) == entry.branches.end()) {
                        change.revoked.push_back(b);
                    }
                }
                const bool any = change.renamed || change.groupChanged || !change.granted.empty() ||
                                 !change.revoked.empty();
                change.kind = any ? ImportChange::Kind::Changed : ImportChange::Kind::Same;
            }
            result.changes.push_back(std::move(change));
        }
        // The dry run returns the full list of changes worked out in the first pass.
        if (options.dryRun) return result;  // rolled back: nothing was written

        std::int32_t added = 0;
        std::int32_t changed = 0;
        // changes[i] matches rows[i]: the first pass pushed exactly one change per row, in order.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const OperatorEntry& entry = rows[i].entry;
            ImportChange& change = result.changes[i];
            switch (change.kind) {
                case ImportChange::Kind::Same:
                    continue;
                case ImportChange::Kind::Added: {
                    // A picture the temporary password cannot meet throws invalid_argument, which
                    // refuses the whole import at this row, with the rows already written left
                    // uncommitted.
                    try {
                        change.password =
                            temporaryPassword(demands.upperCase, demands.digits, demands.minLength);
                    } catch (const std::invalid_argument&) {
                        return refuse(rows[i], AdminResult::OutsidePicture, entry.code);
                    }
                    // insertOperatorRows writes the new operator's branches itself, so the granted
                    // list of an Added change is not written again below.
                    insertOperatorRows(rdm, sql, entry, encodeNewPassword(rdm, change.password));
                    calls::appendEvent(rdm, entry.code, EventKind::OperatorAdded, "imported", actor,
                                       now);
                    ++added;
                    continue;
                }
                case ImportChange::Kind::Changed:
                    break;
            }
            // A Changed operator gets only the writes it needs, each with its own event tagged
            // "imported" and stamped with the one now.
            if (change.renamed) {
                sql.renameOperator.setParam(u"P_NMOPERADOR", Variant(entry.name));
                sql.renameOperator.setParam(u"P_CDOPERADOR", Variant(entry.code));
                sql.renameOperator.execute();
                calls::appendEvent(rdm, entry.code, EventKind::OperatorRenamed, "imported", actor,
                                   now);
            }
            if (change.groupChanged) {
                setMainGroup(sql, entry.code, entry.group);
                calls::appendEvent(rdm, entry.code, EventKind::GroupChanged,
                                   "main group " + std::to_string(entry.group) + ", imported",
                                   actor, now);
            }
            for (const std::string& b : change.granted) {
                branchRow(sql.insertBranch, entry.code, b);
                calls::appendEvent(rdm, entry.code, EventKind::BranchGranted,
                                   "branch " + b + ", imported", actor, now);
            }
            for (const std::string& b : change.revoked) {
                branchRow(sql.deleteBranch, entry.code, b);
                calls::appendEvent(rdm, entry.code, EventKind::BranchRevoked,
                                   "branch " + b + ", imported", actor, now);
            }
            ++changed;
        }
        // When every row is Same, nothing is written, so no summary event and no commit.
        if (added + changed == 0) return result;  // nothing to commit, nothing to record
        // One summary event for the whole import, for example "3 added, 1 changed".
        calls::appendEvent(
            rdm, std::nullopt, EventKind::Imported,
            std::to_string(added) + " added, " + std::to_string(changed) + " changed", actor, now);
        transaction.commit();
        return result;
    });
}

// The detail reads as the count of operators, then "to" and the file, for example "12 to ..."
// followed by the file, and is cut to the 100 bytes of DSDETALHE; the cut counts bytes, not
// characters.
void recordExport(TrdmControleSenha& rdm, std::size_t operators, const QString& file,
                  const Actor& actor) {
    constexpr std::size_t kDetail = 100;  // DSDETALHE
    std::string detail = std::to_string(operators) + " to " + fileDetail(file);
    if (detail.size() > kDetail) detail.resize(kDetail);
    // The event is written and committed in its own write.
    calls::write(rdm, [&](store::Transaction& transaction) {
        calls::appendEvent(rdm, std::nullopt, EventKind::Exported, detail, actor,
                           storeNow(rdm, actor));
        transaction.commit();
    });
}

}  // namespace cs::service
