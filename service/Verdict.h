#pragma once

#include <cstdint>

#include "store/Variant.h"

namespace cs::service {

// A rule's outcome: met, or the refusal it stands for (the rule chain of
// service/PasswordRules.h).
enum class RuleCode {
    Met,
    TooShort,      // shorter (trimmed) than the picture's minimum length
    FewCapitals,   // fewer capitals "A".."Z" than the picture demands
    FewDigits,     // fewer digits than the picture demands
    LongRun,       // a run of one character longer than the policy allows
    LongSequence,  // an ascending or descending run ("1234", "dcba") too long
    Common,        // a common password, or made of a personal word
    Repeated,      // one of the passwords the repetition depth keeps
    TooSimilar,    // too few characters the current password does not hold
    RecentlyUsed,  // replaced within the days the history keeps by time
    TooSoon,       // changed again before the minimum age has passed
};

// What the policy says of a proposed password.
enum class VerdictStatus {
    Accepted,     // every check passed, or password control is off
    TooShort,     // shorter than the picture's minimum length
    Composition,  // too few upper-case letters or digits
    Repeated,     // one of the passwords the repetition depth keeps
    Undecided,    // no status at all: nothing is shown and nothing is stored
};

// The verdict with the figures that explain a refusal. The picture's figures
// are 0 when the picture was not read; depth is the repetition depth when the
// password was repeated, 0 otherwise. The rule that refused it tells the
// form and the tool which message to show; callers of the exported verdict
// see only its status (a rule beyond the picture's is "ERRO").
struct Verdict {
    VerdictStatus status = VerdictStatus::Accepted;
    std::int32_t upperCase = 0;
    std::int32_t digits = 0;
    std::int32_t minLength = 0;
    double depth = 0;
    RuleCode rule = RuleCode::Met;
    // The figure of a rule beyond the picture's that refused it (for
    // TooSoon, the whole hours left).
    std::int32_t limit = 0;
    bool operator==(const Verdict&) const = default;
};

// The status as the verdict array spells it: "OK", "ERRO_TAMANHO", "ERRO",
// "ERRO_REPETE" (empty for Undecided, whose slot is null).
[[nodiscard]] const char* statusText(VerdictStatus status) noexcept;

// The exported form: [status, upper-case demand, digit demand, minimum
// length, depth as a double when repeated else integer 0].
[[nodiscard]] Variant verdictArray(const Verdict& verdict);

}  // namespace cs::service
