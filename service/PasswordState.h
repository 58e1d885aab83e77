#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/Failure.h"
#include "service/TrdmControleSenha.h"
#include "service/Verdict.h"
#include "store/DateTime.h"
#include "store/Variant.h"

// The password state that holds across terminals, processes and runs: the
// guarded change, the stored tally of wrong current passwords, blocks, the
// event trail and the site key's fingerprint. Texts are 8-bit. Every call
// runs in a transaction of its own (never joined) and reports a failure as
// service::Failure, after rolling back. One file each: GuardedChange.cpp
// (change, reset, block, unblock), AttemptTally.cpp (the current password
// judged and counted), EventTrail.cpp (actors, moments, events), SiteKey.cpp
// (the fingerprint), OperatorRow.cpp (the operator's row read, locked and
// written).
namespace cs::service {

// Who acts, and where: recorded with each event. On a server store the
// moments come from the store's clock; on SQLite the store's machine is the
// terminal's, and its clock is this one.
struct Actor {
    std::string terminal;  // the terminal's host name
    std::string osUser;    // the operating-system user, for the administrator's tool
    datetime::Clock clock = datetime::systemClock();

    // This machine, without a user (the form).
    [[nodiscard]] static Actor thisTerminal();
    // This machine and the user running the tool.
    [[nodiscard]] static Actor administrator();
};

// The kinds of event, spelled in the trail as "changed", "refused",
// "wrong-password", "warned", "blocked", "reset", "unblocked",
// "policy-changed", "idle-closed", the store's care: "backup", "restored",
// and the administrator's acts on operators, groups and branches:
// "operator-added", "operator-renamed", "operator-disabled",
// "operator-enabled", "operator-removed", "group-added", "group-changed",
// "branch-granted", "branch-revoked", "imported", "exported".
enum class EventKind {
    Changed,
    Refused,
    WrongPassword,
    Warned,
    Blocked,
    Reset,
    Unblocked,
    PolicyChanged,
    IdleClosed,
    // The store's care.
    Backup,
    Restored,
    OperatorAdded,
    OperatorRenamed,
    OperatorDisabled,
    OperatorEnabled,
    OperatorRemoved,
    GroupAdded,
    GroupChanged,
    BranchGranted,
    BranchRevoked,
    Imported,
    Exported
};
[[nodiscard]] const char* eventKindText(EventKind kind) noexcept;

// The operator's password as it stood when a change began (the form
// opened, the command started): a typed password that was current at any
// time since is no guess, and losing it to another terminal's change is not
// counted against the operator.
struct PasswordWindow {
    std::string encoding;                         // the stored encoding then
    std::optional<datetime::DayCount> changedAt;  // when it was stored, if known
};

// Opens the window for an operator; empty when there is no such operator.
[[nodiscard]] std::optional<PasswordWindow> openPasswordWindow(TrdmControleSenha& rdm,
                                                               const std::string& code);

// The current password as typed, judged against the store.
struct CurrentPasswordCheck {
    enum class Result {
        Right,
        Wrong,       // recorded and counted
        LostRace,    // current within the window, replaced since: nothing recorded
        Blocked,     // the operator is blocked: nothing judged, nothing counted
        NoOperator,  // no such operator: nothing to count
    };
    Result result = Result::Right;
    std::int32_t attempts = 0;  // after a wrong one: the tally, this one included
    bool warned = false;        // one wrong attempt is left before the block
    bool blocked = false;       // this one reached the limit: the operator is now blocked
};

// Checks the typed current password. A wrong one is recorded and counted in
// a transaction of its own, under the write lock of the operator's row, and
// committed before the call returns; at the limit (the policy's NRERROSENHA:
// a whole number of 1 or more, else never) the operator is blocked in the
// same transaction. With a window, a password that was current within it
// and has been replaced since is a lost race, not a wrong attempt.
[[nodiscard]] CurrentPasswordCheck checkCurrentPassword(
    TrdmControleSenha& rdm, const std::string& code, const std::string& typedCurrent,
    const Actor& actor, const std::optional<PasswordWindow>& window = std::nullopt);

// How a guarded change ended.
enum class ChangeResult {
    Changed,
    LostRace,  // the stored password is no longer the one typed: nothing written
    Blocked,   // the operator is blocked: nothing written
    NoOperator,
};

// An empty password opens nothing at a terminal and is never stored,
// whatever the policy says.
class EmptyPassword : public Failure {
public:
    EmptyPassword();
};
// Nor is one holding a character no terminal types (at a position from 1).
class UntypablePassword : public Failure {
public:
    explicit UntypablePassword(std::size_t position);
};

// Changes the password when the typed current password still opens it,
// re-checked inside the change's transaction under the write lock of the
// operator's row. The history row records the password actually replaced,
// read under that lock; the moments come from the store's clock (see Actor).
// Throws EmptyPassword for an empty new password, before anything is read.
[[nodiscard]] ChangeResult changePassword(TrdmControleSenha& rdm, const std::string& code,
                                          const std::string& typedCurrent,
                                          const std::string& newPassword, const Actor& actor);

// The administrator's acts on an operator; false when there is no such
// operator (group membership is not needed). A reset stores a new password
// (recording the one it replaced) and unblocks; reset and unblock clear the
// tally. An empty new password: EmptyPassword, nothing written. A block of
// a blocked operator, or an unblock of one neither blocked nor with wrong
// attempts to clear, writes nothing (setOperatorBlocked, Administration.h,
// says which it was).
[[nodiscard]] bool resetPassword(TrdmControleSenha& rdm, const std::string& code,
                                 const std::string& newPassword, const Actor& actor);
[[nodiscard]] bool blockOperator(TrdmControleSenha& rdm, const std::string& code,
                                 const Actor& actor);
[[nodiscard]] bool unblockOperator(TrdmControleSenha& rdm, const std::string& code,
                                   const Actor& actor);

// An administrator's reset that judges the new password against the
// policy's picture (length, capitals, digits) first.
struct ResetOptions {
    bool anyPassword = false;  // store one outside the picture all the same
    bool generated = false;    // made by the tool, not typed
};
enum class ResetResult { Reset, NoOperator, OutsidePicture, EmptyPassword, Untypable };
struct ResetOutcome {
    ResetResult result = ResetResult::Reset;
    Verdict verdict;              // the picture's verdict, with its figures
    std::size_t untypableAt = 0;  // Untypable: the position of the first such character
};
// In one transaction: the policy's picture is read and the password judged
// under the write lock of the operator's row; outside the picture nothing is
// written unless anyPassword. The event's detail says "generated", or which
// rule a password set with anyPassword breaks ("outside the picture: length"
// or "...: composition").
[[nodiscard]] ResetOutcome resetByAdministrator(TrdmControleSenha& rdm, const std::string& code,
                                                const std::string& newPassword,
                                                const ResetOptions& options, const Actor& actor);

// The policy's limit of wrong attempts from NRERROSENHA: a whole number of 1
// or more; 0, null, negative, fractional or not finite: none.
[[nodiscard]] std::optional<std::int32_t> attemptLimitOf(const Variant& nrErroSenha);

// Records a refused new password with the rule it broke.
void recordRefusal(TrdmControleSenha& rdm, const std::string& code, const std::string& rule,
                   const Actor& actor);

// Wrong current passwords since the operator's last change, reset or unblock.
[[nodiscard]] std::int32_t wrongAttemptTally(TrdmControleSenha& rdm, const std::string& code);

// The events, newest first, as a data packet.
struct EventFilter {
    std::optional<std::string> operatorCode;
    std::optional<datetime::DayCount> since;
    std::optional<std::int32_t> limit;
};
[[nodiscard]] Variant::Packet eventTrail(TrdmControleSenha& rdm, const EventFilter& filter);

// "Now" for what the service writes: the store's clock on PostgreSQL, the
// actor's on SQLite.
[[nodiscard]] datetime::DayCount storeNow(TrdmControleSenha& rdm, const Actor& actor);

// ---- the site key's fingerprint ----

// This terminal's site key does not belong to the store.
class ForeignSiteKey : public Failure {
public:
    ForeignSiteKey();
};

// The store's fingerprint, if it has one.
[[nodiscard]] std::optional<std::string> storedFingerprint(TrdmControleSenha& rdm);
// Records this terminal's key's fingerprint when the store has none; throws
// ForeignSiteKey when another key's is already there (another init won).
void recordFingerprint(TrdmControleSenha& rdm);
// Refuses a terminal whose site key is not the store's (ForeignSiteKey), and
// a store without a fingerprint or made by an earlier schema (Failure).
void verifySiteKey(TrdmControleSenha& rdm);
// Whether the store has an operator of that code.
[[nodiscard]] bool operatorExists(TrdmControleSenha& rdm, const std::string& code);

// How many operators the store holds.
[[nodiscard]] std::int32_t operatorTotal(TrdmControleSenha& rdm);

}  // namespace cs::service
