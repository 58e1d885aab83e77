#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/EncodingChoice.h"
#include "service/Failure.h"
#include "service/PasswordState.h"
#include "service/RuleSettings.h"
#include "service/TrdmControleSenha.h"
#include "service/Verdict.h"
#include "store/DateTime.h"
#include "store/Variant.h"

// The service's calls with typed results, on a data module the caller holds.
// Texts are 8-bit. Lookups and updates report any failure as service::Failure;
// the verdict lets a store error travel as it is. The exported functions of
// Srv_rev00015 are made of these.
namespace cs::service {

// A password change as the update stores it.
struct PasswordUpdate {
    std::string operatorCode;
    std::string newEncoded;       // the new password, current stored encoding
    std::string webDigest;        // its web digest
    std::string replacedEncoded;  // the password it replaces, for the history
    datetime::DayCount historyMoment = 0;
    datetime::DayCount rowMoment = 0;
};

// The policy row (the first one the store returns).
struct Policy {
    bool present = false;  // false: PARAMSENHA holds no row
    std::string controlFlag;
    std::string picture;
    double depth = 0;                  // NRALTSENHREP; null reads as 0
    std::optional<double> errorLimit;  // NRERROSENHA; empty when null
    // The lifecycle: NRDIASEXPSEN, NRDIASAVISO, QTMINSISINA; empty when null.
    std::optional<double> expiryDays;
    std::optional<double> warningDays;
    std::optional<double> idleMinutes;
    // The rules beyond the row, and the administrator's refused words.
    RuleSettings rules;
    std::vector<std::string> refusedWords;
};

// The columns `policy set` writes; an empty member is left as it is.
struct PolicyChange {
    std::optional<std::string> controlFlag;
    std::optional<std::string> picture;
    std::optional<double> depth;
    std::optional<double> errorLimit;
    std::optional<double> expiryDays;
    std::optional<double> warningDays;
    std::optional<double> idleMinutes;
    std::optional<WebDigest> webDigest;           // kept beside the policy row (CONFIGSENHA)
    std::optional<bool> commonCheck;              // kept beside it too (REGRASENHA)
    std::optional<std::int32_t> longestRun;       // there too; 0 clears it
    std::optional<std::int32_t> longestSequence;  // there too; 0 clears it
    std::optional<std::int32_t> leastDifferent;   // there too; 0 clears it
    std::optional<std::int32_t> historyDays;      // there too; 0 clears it
    std::optional<std::int32_t> minimumAgeHours;  // there too; 0 clears it
    [[nodiscard]] bool empty() const noexcept {
        return !controlFlag && !picture && !depth && !errorLimit && !expiryDays && !warningDays &&
               !idleMinutes && !webDigest && !commonCheck && !longestRun && !longestSequence &&
               !leastDifferent && !historyDays && !minimumAgeHours;
    }
};

// The operator record packet (nine fields, one row or none). The code is
// bound as given; the lookup is by its 12-character form.
[[nodiscard]] Variant::Packet operatorRecord(TrdmControleSenha& rdm, const std::string& code,
                                             const std::string& branch);
// The operator's password history packet, newest first.
[[nodiscard]] Variant::Packet passwordHistory(TrdmControleSenha& rdm, const std::string& code);
// The rows of that history a repetition depth compares, newest first (as
// historyRule walks them): the newest `depth` rows for a whole depth, every
// row for one that is not a whole number, none (and no read) for 0 or less.
// A confirmation reads these, never the whole history.
[[nodiscard]] Variant::Packet comparedHistory(TrdmControleSenha& rdm, const std::string& code,
                                              double depth);

// The upper-cased password-control flag of the operator's main group, "N"
// when it has none.
[[nodiscard]] std::string mainGroupFlag(TrdmControleSenha& rdm, const std::string& code);
// The upper-cased control flag of the operator's main group as stored (empty
// when blank); none when the operator has no main group.
[[nodiscard]] std::optional<std::string> mainGroupControl(TrdmControleSenha& rdm,
                                                          const std::string& code);
// The picture's verdict on a password (length, capitals, digits), with the
// picture's figures; Accepted for an empty picture.
[[nodiscard]] Verdict judgePicture(const std::string& picture, const std::string& password);
// The verdict on a proposed password, exactly as typed.
// The current password, where the caller knows it (the form's
// confirmation, the guarded change), lets the least-different rule judge;
// the clock is the terminal's, for a store without one of its own.
[[nodiscard]] Verdict judgePassword(TrdmControleSenha& rdm, const std::string& code,
                                    const std::string& password,
                                    std::optional<std::string_view> current = std::nullopt,
                                    const datetime::Clock& clock = datetime::systemClock());

// Stores a changed password and the history row of the replaced one, in the
// data module's flat transaction (joining one the caller holds).
void storePassword(TrdmControleSenha& rdm, const PasswordUpdate& update);
// Marks the operator's password blocked, the same way.
void blockPassword(TrdmControleSenha& rdm, const std::string& code);

[[nodiscard]] Policy readPolicy(TrdmControleSenha& rdm);
// The policy row as a packet of its seven columns.
[[nodiscard]] Variant::Packet policyPacket(TrdmControleSenha& rdm);
// Writes the given columns on every policy row, making one when there is
// none, and records the change in the event trail, in one transaction.
void changePolicy(TrdmControleSenha& rdm, const PolicyChange& change, const Actor& actor);

}  // namespace cs::service
