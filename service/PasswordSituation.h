#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "store/DateTime.h"
#include "store/Variant.h"

// An operator's password situation over its life: blocked, must change it,
// expired, expiring or valid, with the days and wrong attempts left. Computed
// here and nowhere else, for the form, the host program and the tool.
namespace cs::service {

// In the order they are decided: the first that holds is the state.
enum class PasswordState {
    Disabled,    // by an administrator (OPERDESATIVADO): nothing of its password changes
    Blocked,     // IDSTATUSENHA "I"
    MustChange,  // an administrator's reset since the operator's own last change, or no date
    Expired,     // the last change plus the policy's days is past
    Expiring,    // within the policy's warning days of that
    Valid,
};

// "disabled", "blocked", "must-change", "expired", "expiring", "valid".
[[nodiscard]] const char* stateText(PasswordState state) noexcept;

struct PasswordSituation {
    PasswordState state = PasswordState::Valid;
    // Whole days until the password expires, a part of a day counting as a
    // day: ceil(DTULTATUSENH + NRDIASEXPSEN - now), on local day counts. 0 or
    // less once it has expired (-n: n whole days ago). Empty when the policy
    // sets no expiry or the operator has no date of change.
    std::optional<std::int32_t> daysLeft;
    // Wrong current passwords left before the block (0 once blocked); empty
    // when the policy sets no limit.
    std::optional<std::int32_t> attemptsLeft;
    bool operator==(const PasswordSituation&) const = default;
};

// What a situation is made of, as the store holds it.
struct SituationFacts {
    bool disabled = false;
    bool blocked = false;
    bool resetSinceChange = false;
    std::optional<datetime::DayCount> lastChange;  // DTULTATUSENH
    std::optional<double> expiryDays;              // NRDIASEXPSEN
    std::optional<double> warningDays;             // NRDIASAVISO
    std::optional<std::int32_t> attemptLimit;      // NRERROSENHA, as attemptLimitOf reads it
    std::int32_t wrongAttempts = 0;                // the stored tally
};

// The situation at a moment. An expiry or warning that is null, 0, negative
// or not finite is none. The state is decided on the rounded days left:
// expired at 0 or less, expiring at NRDIASAVISO or less.
[[nodiscard]] PasswordSituation situationAt(const SituationFacts& facts,
                                            datetime::DayCount now) noexcept;

// The operator's situation now (the store's clock, see Actor), from one
// statement; empty when there is no such operator. A failure leaves as
// service::Failure.
[[nodiscard]] std::optional<PasswordSituation> passwordSituation(TrdmControleSenha& rdm,
                                                                 const std::string& code,
                                                                 const Actor& actor);

// The blocked operators, by code; and the operators whose password expires
// within the given whole days or has expired (the policy's warning days when
// none are given), the oldest change first. Both as a packet of CDOPERADOR,
// DTULTATUSENH, DSSITUACAO (the state's text) and NRDIASRESTANTES (days left).
[[nodiscard]] Variant::Packet blockedOperators(TrdmControleSenha& rdm, const Actor& actor);
[[nodiscard]] Variant::Packet expiringOperators(TrdmControleSenha& rdm,
                                                std::optional<std::int32_t> withinDays,
                                                const Actor& actor);

// Records that the form closed itself after the policy's idle time.
void recordIdleClose(TrdmControleSenha& rdm, const std::string& code, const Actor& actor);

}  // namespace cs::service
