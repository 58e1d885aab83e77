// The stored tally of wrong current passwords: the current password judged
// against the store, counted under the row's lock, warned of and blocked at
// the policy's limit; a password lost to another terminal's change is not counted.
#include <cmath>

#include "host/Criptografa.h"
#include "service/Calls.h"
#include "service/OperatorRow.h"
#include "service/PasswordState.h"

namespace cs::service {
namespace {

std::int32_t tally(TrdmControleSenha& rdm, const std::string& code) {
    store::Query& q = rdm.wrongAttemptCount;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.setParam(u"P_CDOPERADOR2", Variant(code));
    q.open();
    const Variant n = q.field(u"NRTENTATIVAS");
    q.close();
    return n.isNull() ? 0 : n.asInt();
}

// The policy's limit of wrong attempts; none never warns or blocks.
std::optional<std::int32_t> attemptLimit(TrdmControleSenha& rdm) {
    rdm.adqParamSenha.close();
    rdm.adqParamSenha.open();
    const Variant v =
        rdm.adqParamSenha.eof() ? Variant::null() : rdm.adqParamSenhaNRERROSENHA.value();
    rdm.adqParamSenha.close();
    return attemptLimitOf(v);
}

}  // namespace

std::optional<PasswordWindow> openPasswordWindow(TrdmControleSenha& rdm, const std::string& code) {
    return calls::read(rdm, [&]() -> std::optional<PasswordWindow> {
        store::Query& q = rdm.operatorPasswordMark;
        q.close();
        q.setParam(u"P_CDOPERADOR", Variant(code));
        q.open();
        if (q.eof()) return std::nullopt;
        PasswordWindow window{q.fieldText(u"CDSENHOPER"), std::nullopt};
        const Variant at = q.field(u"DTULTATUSENH");
        if (!at.isNull()) window.changedAt = at.asDouble();
        q.close();
        return window;
    });
}

namespace {

// Whether the typed password was the operator's at some time within the
// window: the one stored when it opened, or one that a change since replaced
// (the history row of a change records the password it replaced).
bool currentWithin(TrdmControleSenha& rdm, const std::string& code, const std::string& typed,
                   const PasswordWindow& window) {
    // One matcher: each scheme's encoding of the typed password made once.
    host::EncodingMatcher matcher(rdm.criptografa(), typed);
    if (!window.encoding.empty() && matcher.matches(window.encoding)) return true;
    store::Query& q = rdm.passwordsReplacedSince;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.setParam(u"P_DESDE", Variant(window.changedAt.value_or(0.0)));
    q.open();
    bool found = false;
    for (; !q.eof() && !found; q.next()) {
        found = matcher.matches(q.fieldText(u"CDSENHALT"));
    }
    q.close();
    return found;
}

}  // namespace

CurrentPasswordCheck checkCurrentPassword(TrdmControleSenha& rdm, const std::string& code,
                                          const std::string& typedCurrent, const Actor& actor,
                                          const std::optional<PasswordWindow>& window) {
    using Result = CurrentPasswordCheck::Result;
    const auto judge = [&](const std::optional<OperatorState>& row) -> std::optional<Result> {
        if (!row) return Result::NoOperator;
        if (row->blocked || row->disabled) return Result::Blocked;
        if (rdm.criptografa().SenhaOK(typedCurrent, row->password)) return Result::Right;
        return std::nullopt;
    };
    // A plain read first: a right password needs no lock.
    const std::optional<Result> quick =
        calls::read(rdm, [&] { return judge(readOperator(rdm, rdm.operatorRow, code)); });
    if (quick) return {*quick};

    // Wrong: judged again and counted under the row's write lock, so that
    // terminals guessing at once lose no count and block at the limit.
    return calls::write(rdm, [&](store::Transaction& transaction) -> CurrentPasswordCheck {
        if (const std::optional<Result> r = judge(lockOperator(rdm, code))) return {*r};
        // Typed right, but another terminal's change got in first.
        if (window && currentWithin(rdm, code, typedCurrent, *window)) return {Result::LostRace};
        const datetime::DayCount now = storeNow(rdm, actor);
        calls::appendEvent(rdm, code, EventKind::WrongPassword, {}, actor, now);
        CurrentPasswordCheck check{Result::Wrong, tally(rdm, code)};
        if (const std::optional<std::int32_t> limit = attemptLimit(rdm)) {
            if (check.attempts >= *limit) {
                rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(code));
                rdm.acmBloqueiaSenha.execute();
                calls::appendEvent(rdm, code, EventKind::Blocked,
                                   std::to_string(check.attempts) + " wrong passwords", actor, now);
                check.blocked = true;
            } else if (*limit - check.attempts == 1) {
                calls::appendEvent(rdm, code, EventKind::Warned, {}, actor, now);
                check.warned = true;
            }
        }
        transaction.commit();
        return check;
    });
}

std::optional<std::int32_t> attemptLimitOf(const Variant& v) {
    if (!v.isNumber()) return std::nullopt;
    const double d = v.asDouble();
    if (!std::isfinite(d) || d < 1 || d != std::floor(d) || d > 1e9) return std::nullopt;
    return static_cast<std::int32_t>(d);
}

std::int32_t wrongAttemptTally(TrdmControleSenha& rdm, const std::string& code) {
    return calls::read(rdm, [&] { return tally(rdm, code); });
}

}  // namespace cs::service
