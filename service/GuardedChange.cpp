// The guarded change: a password changed, reset, blocked or unblocked under
// the write lock of the operator's row, in a transaction of its own.
#include "host/Criptografa.h"
#include "service/Administration.h"
#include "service/Calls.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/OperatorRow.h"
#include "service/PasswordRules.h"
#include "service/PasswordState.h"

namespace cs::service {
namespace {

// The policy's picture, as the verdict reads it.
std::string policyPicture(TrdmControleSenha& rdm) {
    rdm.adqParamSenha.close();
    rdm.adqParamSenha.open();
    std::string picture =
        rdm.adqParamSenha.eof() ? std::string() : rdm.adqParamSenhaCDPICTSENHA.asString();
    rdm.adqParamSenha.close();
    return picture;
}

// What no terminal could type back is never stored.
void refuseUnstorable(const std::string& password) {
    if (password.empty()) throw EmptyPassword();
    if (const std::optional<std::size_t> at = firstUntypable(password)) {
        throw UntypablePassword(*at);
    }
}

// A password row as a write of the guarded change stores it: the moments
// of the row and its history alike.
PasswordRowWrite rowOf(const std::string& code, const NewPassword& password,
                       const std::string& replaced, datetime::DayCount now) {
    // Under another web digest the MD5 column is cleared: it would give the
    // password away to a copy of the store.
    return {code,         password.encoded, password.md5 ? Variant(*password.md5) : Variant::null(),
            password.phc, replaced,         now,
            now};
}

}  // namespace

ChangeResult changePassword(TrdmControleSenha& rdm, const std::string& code,
                            const std::string& typedCurrent, const std::string& newPassword,
                            const Actor& actor) {
    refuseUnstorable(newPassword);
    const NewPassword encoded = encodeNewPassword(rdm, newPassword);
    std::optional<datetime::DayCount> committing;
    try {
        return calls::write(rdm, [&](store::Transaction& transaction) {
            const std::optional<OperatorState> row = lockOperator(rdm, code);
            if (!row) return ChangeResult::NoOperator;
            // A disabled operator changes nothing, as a blocked one.
            if (row->blocked || row->disabled) return ChangeResult::Blocked;
            // Another change got in since the current password was checked.
            if (!rdm.criptografa().SenhaOK(typedCurrent, row->password)) {
                return ChangeResult::LostRace;
            }
            const datetime::DayCount now = storeNow(rdm, actor);
            writePasswordRow(rdm, rowOf(code, encoded, row->password, now));
            calls::appendEvent(rdm, code, EventKind::Changed, {}, actor, now);
            committing = now;
            transaction.commit();
            return ChangeResult::Changed;
        });
    } catch (const Failure& f) {
        if (committing &&
            calls::passwordStoredDespite(rdm, f, code, encoded.encoded, *committing)) {
            return ChangeResult::Changed;
        }
        throw;
    }
}

bool resetPassword(TrdmControleSenha& rdm, const std::string& code, const std::string& newPassword,
                   const Actor& actor) {
    refuseUnstorable(newPassword);
    const NewPassword encoded = encodeNewPassword(rdm, newPassword);
    std::optional<datetime::DayCount> committing;
    try {
        return calls::write(rdm, [&](store::Transaction& transaction) {
            const std::optional<OperatorState> row = lockOperator(rdm, code);
            if (!row) return false;
            const datetime::DayCount now = storeNow(rdm, actor);
            writePasswordRow(rdm, rowOf(code, encoded, row->password, now));
            calls::appendEvent(rdm, code, EventKind::Reset, {}, actor, now);
            committing = now;
            transaction.commit();
            return true;
        });
    } catch (const Failure& f) {
        if (committing &&
            calls::passwordStoredDespite(rdm, f, code, encoded.encoded, *committing)) {
            return true;
        }
        throw;
    }
}

ResetOutcome resetByAdministrator(TrdmControleSenha& rdm, const std::string& code,
                                  const std::string& newPassword, const ResetOptions& options,
                                  const Actor& actor) {
    if (newPassword.empty()) return {ResetResult::EmptyPassword, {}};
    if (const std::optional<std::size_t> at = firstUntypable(newPassword)) {
        return {ResetResult::Untypable, {}, *at};
    }
    const NewPassword encoded = encodeNewPassword(rdm, newPassword);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        ResetOutcome outcome;
        const std::optional<OperatorState> row = lockOperator(rdm, code);
        if (!row) {
            outcome.result = ResetResult::NoOperator;
            return outcome;
        }
        outcome.verdict = judgePicture(policyPicture(rdm), newPassword);
        std::string detail = options.generated ? "generated" : "";
        if (outcome.verdict.status != VerdictStatus::Accepted) {
            if (!options.anyPassword) {
                outcome.result = ResetResult::OutsidePicture;
                return outcome;
            }
            detail = std::string("outside the picture: ") +
                     (outcome.verdict.status == VerdictStatus::TooShort ? "length" : "composition");
        }
        const datetime::DayCount now = storeNow(rdm, actor);
        writePasswordRow(rdm, rowOf(code, encoded, row->password, now));
        calls::appendEvent(rdm, code, EventKind::Reset, detail, actor, now);
        transaction.commit();
        return outcome;
    });
}

// Both are idempotent: a second block or unblock writes no event.
bool blockOperator(TrdmControleSenha& rdm, const std::string& code, const Actor& actor) {
    return setOperatorBlocked(rdm, code, true, actor).result != AdminResult::NoOperator;
}

bool unblockOperator(TrdmControleSenha& rdm, const std::string& code, const Actor& actor) {
    return setOperatorBlocked(rdm, code, false, actor).result != AdminResult::NoOperator;
}

}  // namespace cs::service
