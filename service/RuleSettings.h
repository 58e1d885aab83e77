#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"

// The rules beyond the policy row (REGRASENHA, one row; none: every rule
// off) and the words the administrator refuses in any password
// (PALAVRASENHA, lower-cased 8-bit texts).
namespace cs::service {

struct RuleSettings {
    bool commonCheck = false;  // common passwords and personal words refused
    // The longest run of one character and of a sequence a password may hold.
    std::optional<std::int32_t> longestRun;
    std::optional<std::int32_t> longestSequence;
    // The characters a new password must hold that the current one does not.
    std::optional<std::int32_t> leastDifferent;
    // The days a replaced password stays refused, beside the history depth.
    std::optional<std::int32_t> historyDays;
    // The hours after an operator's own change before the next one.
    std::optional<std::int32_t> minimumAgeHours;
    bool operator==(const RuleSettings&) const = default;
};

// Read inside the caller's call (calls::read or the verdict's).
[[nodiscard]] RuleSettings ruleSettingsOf(TrdmControleSenha& rdm);
[[nodiscard]] std::vector<std::string> refusedWordsOf(TrdmControleSenha& rdm);
// What the verdict needs of the rules for one operator, in one statement:
// the settings and, when the common-password check is on, the personal
// words (code and name) and the refused words, lower-cased, as the rule
// takes them.
struct OperatorRules {
    RuleSettings settings;
    std::vector<std::string> personalWords;
    // The operator's own newest change when no reset came after it, read
    // only when a minimum age is set.
    std::optional<double> lastOwnChange;
};
[[nodiscard]] OperatorRules operatorRulesOf(TrdmControleSenha& rdm, const std::string& code);

// Writes the common-password check inside the caller's transaction, making
// the row when there is none.
void writeCommonCheck(TrdmControleSenha& rdm, bool on);
// The check turned on for a store just made, with nothing recorded: a new
// store starts with it, an earlier one keeps it off until the administrator acts.
void startWithCommonCheck(TrdmControleSenha& rdm);
// Writes a limit (0 clears it) inside the caller's transaction, making the
// row when there is none.
void writeLongestRun(TrdmControleSenha& rdm, std::int32_t limit);
void writeLongestSequence(TrdmControleSenha& rdm, std::int32_t limit);
void writeLeastDifferent(TrdmControleSenha& rdm, std::int32_t limit);
void writeHistoryDays(TrdmControleSenha& rdm, std::int32_t limit);
void writeMinimumAge(TrdmControleSenha& rdm, std::int32_t limit);
// The limits `policy set` takes (0 clears either).
inline constexpr std::int32_t kMostRun = 99;
inline constexpr std::int32_t kLeastSequence = 2;
inline constexpr std::int32_t kMostSequence = 99;
inline constexpr std::int32_t kMostDifferent = 99;
inline constexpr std::int32_t kMostHistoryDays = 3650;
inline constexpr std::int32_t kMostAgeHours = 8760;

// Adds or removes a refused word (lower-cased first), recording the change
// as a policy change; false when it was already there, or not there.
bool addRefusedWord(TrdmControleSenha& rdm, const std::string& word, const Actor& actor);
bool removeRefusedWord(TrdmControleSenha& rdm, const std::string& word, const Actor& actor);
// The refused words, in order.
[[nodiscard]] std::vector<std::string> readRefusedWords(TrdmControleSenha& rdm);

}  // namespace cs::service
