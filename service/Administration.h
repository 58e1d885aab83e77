#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "service/Verdict.h"
#include "store/DateTime.h"

// The administrator's operators, groups and branches: added, listed,
// renamed, disabled, removed, imported. Texts are 8-bit. Every write runs in
// a transaction of its own, writes its event there, and writes nothing when
// it is refused or changes nothing. A refusal is a result, not an exception;
// the store's failures leave as service::Failure.
namespace cs::service {

// The widest texts the store's columns take.
inline constexpr std::size_t kOperatorNameWidth = 60;  // NMOPERADOR
inline constexpr std::size_t kGroupNameWidth = 60;     // NMGRUPOPER
inline constexpr std::size_t kBranchWidth = 20;        // CDFILIAL

// How an administrator's act ended, in the order the checks are made.
enum class AdminResult {
    Done,
    Unchanged,       // it was so already: nothing written, no event
    NoOperator,      // subject: the code
    OperatorExists,  // subject: the code
    NoGroup,         // subject: the group
    GroupExists,     // subject: the group
    UnknownBranch,   // no operator holds it and new branches were not allowed; subject: it
    CodeRepeated,    // import: a code given on two rows; subject: the code
    OutsidePicture,  // the typed first password: verdict says why
    EmptyPassword,
    Untypable,  // untypableAt: the position of the first such character
};

struct AdminOutcome {
    AdminResult result = AdminResult::Done;
    std::string subject;  // what the refusal names
    Verdict verdict;
    std::size_t untypableAt = 0;
    [[nodiscard]] bool refused() const noexcept {
        return result != AdminResult::Done && result != AdminResult::Unchanged;
    }
};

struct GroupInfo {
    std::int32_t id = 0;
    std::string name;
    bool control = false;        // IDUTCTRSENOP "S"
    std::int32_t operators = 0;  // with it as their main group
};

struct OperatorSummary {
    std::string code;
    std::string name;
    std::optional<std::int32_t> mainGroup;
    std::vector<std::string> branches;
    std::optional<datetime::DayCount> lastChange;
    PasswordSituation situation;
};

struct Membership {
    std::int32_t group = 0;
    std::string name;
    bool main = false;
};

struct OperatorDetails {
    OperatorSummary summary;
    std::vector<Membership> groups;  // the main one first
};

// A new operator, or one as a file describes it.
struct OperatorEntry {
    std::string code;
    std::string name;
    std::int32_t group = 0;
    std::vector<std::string> branches;
};

struct AddOptions {
    bool generated = false;    // made by the tool: it meets the picture
    bool newBranches = false;  // a branch no operator holds yet is taken
};

// The operator, its main group (IDMENUPRINOP "S"), its branches and its
// first password (no date of change: it must be changed at the first
// opportunity), and one operator-added event. A typed password must meet the
// policy's picture.
[[nodiscard]] AdminOutcome addOperator(TrdmControleSenha& rdm, const OperatorEntry& entry,
                                       const std::string& password, const AddOptions& options,
                                       const Actor& actor);
[[nodiscard]] AdminOutcome renameOperator(TrdmControleSenha& rdm, const std::string& code,
                                          const std::string& name, const Actor& actor);
// Disabled: no password of the operator is changed, by the form, the
// exported functions or the tool, until it is enabled; its rows, history
// and events stay.
[[nodiscard]] AdminOutcome setOperatorDisabled(TrdmControleSenha& rdm, const std::string& code,
                                               bool disabled, const Actor& actor);
// The operator's row, groups, branches, web digest and disabled mark go;
// its history and events stay for the audit.
[[nodiscard]] AdminOutcome removeOperator(TrdmControleSenha& rdm, const std::string& code,
                                          const Actor& actor);
// Blocks or unblocks. Unchanged when the operator is blocked already, or is
// not blocked and has no wrong attempts to clear.
[[nodiscard]] AdminOutcome setOperatorBlocked(TrdmControleSenha& rdm, const std::string& code,
                                              bool blocked, const Actor& actor);

[[nodiscard]] AdminOutcome addGroup(TrdmControleSenha& rdm, const GroupInfo& group,
                                    const Actor& actor);
[[nodiscard]] AdminOutcome setGroupControl(TrdmControleSenha& rdm, std::int32_t group, bool control,
                                           const Actor& actor);
// Grant: Unchanged when the operator holds it already. Revoke: Unchanged
// when it does not.
[[nodiscard]] AdminOutcome grantBranch(TrdmControleSenha& rdm, const std::string& code,
                                       const std::string& branch, bool newBranch,
                                       const Actor& actor);
[[nodiscard]] AdminOutcome revokeBranch(TrdmControleSenha& rdm, const std::string& code,
                                        const std::string& branch, const Actor& actor);

[[nodiscard]] std::vector<GroupInfo> groups(TrdmControleSenha& rdm);
// Every operator, by code, with the situation now.
[[nodiscard]] std::vector<OperatorSummary> operators(TrdmControleSenha& rdm, const Actor& actor);
[[nodiscard]] std::optional<OperatorDetails> operatorDetails(TrdmControleSenha& rdm,
                                                             const std::string& code,
                                                             const Actor& actor);

// ---- import ----
struct ImportRow {
    std::int32_t line = 0;  // in the file, for the error
    OperatorEntry entry;
};
struct ImportOptions {
    bool dryRun = false;       // checked and reported, nothing written
    bool newBranches = false;  // as AddOptions
};
// What happens to one row.
struct ImportChange {
    enum class Kind { Added, Changed, Same };
    Kind kind = Kind::Same;
    std::string code;
    bool renamed = false;
    bool groupChanged = false;
    std::vector<std::string> granted;
    std::vector<std::string> revoked;
    std::string password;  // Added: its first password (generated), once
};
struct ImportOutcome {
    AdminOutcome outcome;   // the first refusal, if any
    std::int32_t line = 0;  // the refused row's line
    std::vector<ImportChange> changes;
};
// Every row checked first against the store (the group, the branches, a
// code given twice); then, unless a dry run or a refusal, in one
// transaction: new operators added with a generated first password, others
// given the file's name, main group and exactly its branches. An
// operator-added, operator-renamed, group-changed, branch-granted or
// branch-revoked event per change, and one imported event. All or nothing.
[[nodiscard]] ImportOutcome importOperators(TrdmControleSenha& rdm,
                                            const std::vector<ImportRow>& rows,
                                            const ImportOptions& options, const Actor& actor);

// An exported event: who took the operators out of the store, how many, and
// to which file.
void recordExport(TrdmControleSenha& rdm, std::size_t operators, const QString& file,
                  const Actor& actor);

}  // namespace cs::service
