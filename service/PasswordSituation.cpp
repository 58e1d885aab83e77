/*
 * Derives an operator's password state, days left and wrong attempts left from stored facts and a
 * moment taken from storeNow. It also builds lists of blocked and expiring operators as encoded
 * packets. situationAt is the one pure decision: it takes facts and a moment and picks the state
 * by the first rule that holds, in a fixed order. passwordSituation, blockedOperators and
 * expiringOperators read rows inside calls::read, turn each row into SituationFacts, read "now"
 * once, and pass both to situationAt. The list functions then add rows through appendRow, in the
 * column layout of listFields.
 */
#include "service/PasswordSituation.h"

#include <cmath>
#include <limits>

#include "service/Calls.h"
#include "service/Operations.h"
#include "store/DataPacket.h"
#include "store/Transaction.h"

namespace cs::service {
namespace {

// A policy's count of days: none when null, 0 or less, or not finite.
std::optional<double> positiveDays(const Variant& v) {
    // Null and any non-number give none, so a policy column left empty means no expiry or no
    // warning rather than zero days.
    if (!v.isNumber()) return std::nullopt;
    const double d = v.asDouble();
    if (!std::isfinite(d) || d <= 0) return std::nullopt;
    return d;
}

// Overload for a value already read: an optional holding 0 or a negative is filtered again, so
// facts filled straight from the policy pass the same test as those read from a column; 0.0 gives
// none.
std::optional<double> positiveDays(const std::optional<double>& d) {
    return d ? positiveDays(Variant(*d)) : std::nullopt;
}

// A last-change moment keeps any finite number, 0 or negative included; null, text or a non-finite
// value gives none, which situationAt treats as MustChange.
std::optional<datetime::DayCount> moment(const Variant& v) {
    if (!v.isNumber() || !std::isfinite(v.asDouble())) return std::nullopt;
    return v.asDouble();
}

// Rounds up and fits in int32: 2.3 gives 3, -1.2 gives -1, and a huge positive value saturates at
// the int32 maximum.
std::int32_t clampedDays(double days) noexcept {
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    const double rounded = std::ceil(days);
    // The bounds are compared as doubles before the cast, because converting an out-of-range
    // double to int32 is undefined.
    if (rounded >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= kMin) return std::numeric_limits<std::int32_t>::min();
    // ceil of (-1, 0] is -0: no whole day has passed since it expired.
    return static_cast<std::int32_t>(rounded) + 0;
}

// Built once, on first use, and shared by both lists, so their packets have the same columns;
// appendRow must push values in this same order.
const std::vector<store::FieldDef>& listFields() {
    static const std::vector<store::FieldDef> fields = {
        {QStringLiteral("CDOPERADOR"), store::FieldType::String, 12},
        {QStringLiteral("DTULTATUSENH"), store::FieldType::DateTime, 0},
        {QStringLiteral("DSSITUACAO"), store::FieldType::String, 12},
        {QStringLiteral("NRDIASRESTANTES"), store::FieldType::Integer, 0},
    };
    return fields;
}

void appendRow(store::DataPacket& packet, const std::string& code,
               const std::optional<datetime::DayCount>& lastChange,
               const PasswordSituation& situation) {
    // Code, last change, state text and days left, in listFields' order; an empty optional becomes
    // a null.
    packet.rows.push_back({
        Variant(code),
        lastChange ? Variant(*lastChange) : Variant::null(),
        Variant(stateText(situation.state)),
        situation.daysLeft ? Variant(*situation.daysLeft) : Variant::null(),
    });
}

// The operator code as the store returns it: a server's CHAR(12) pads it.
std::string trimmedCode(std::string code) {
    // An all-blank or empty code gives npos, and npos + 1 wraps to 0, so everything is erased; "AB
    // " becomes "AB".
    code.erase(code.find_last_not_of(' ') + 1);
    return code;
}

}  // namespace

const char* stateText(PasswordState state) noexcept {
    switch (state) {
        case PasswordState::Disabled:
            return "disabled";
        case PasswordState::Blocked:
            return "blocked";
        case PasswordState::MustChange:
            return "must-change";
        case PasswordState::Expired:
            return "expired";
        case PasswordState::Expiring:
            return "expiring";
        case PasswordState::Valid:
            return "valid";
    }
    // Reached only for a value outside the enumerators, such as an integer cast to PasswordState.
    return "";
}

// daysLeft and attemptsLeft are worked out before the state and apart from it, so a disabled or
// blocked operator still reports its days left.
PasswordSituation situationAt(const SituationFacts& f, datetime::DayCount now) noexcept {
    PasswordSituation s;
    if (f.attemptLimit) {
        // Blocked forces 0 whatever the tally; otherwise the limit minus wrong attempts, floored
        // at 0: a limit of 5 with 3 wrong gives 2, and with 7 wrong gives 0.
        s.attemptsLeft = f.blocked ? 0 : std::max(0, *f.attemptLimit - f.wrongAttempts);
    }
    const std::optional<double> expiry = positiveDays(f.expiryDays);
    // A change at day 100 with a 30-day expiry, at now 127.4, gives 2.6, rounded up to 3 days
    // left. An expiry and a date are both needed.
    if (expiry && f.lastChange) s.daysLeft = clampedDays(*f.lastChange + *expiry - now);

    const std::optional<double> warning = positiveDays(f.warningDays);
    // Each later branch applies only when every earlier one fails, so a blocked operator whose
    // password has also expired shows Blocked.
    if (f.disabled) {
        s.state = PasswordState::Disabled;
    } else if (f.blocked) {
        s.state = PasswordState::Blocked;
    } else if (f.resetSinceChange || !f.lastChange) {
        s.state = PasswordState::MustChange;
    } else if (s.daysLeft && *s.daysLeft <= 0) {
        s.state = PasswordState::Expired;
    } else if (s.daysLeft && warning && *s.daysLeft <= *warning) {
        s.state = PasswordState::Expiring;
    } else {
        s.state = PasswordState::Valid;
    }
    return s;
}

std::optional<PasswordSituation> passwordSituation(TrdmControleSenha& rdm, const std::string& code,
                                                   const Actor& actor) {
    return calls::read(rdm, [&]() -> std::optional<PasswordSituation> {
        store::Query& q = rdm.operatorSituation;
        // Closed before the parameter is set, so the shared statement reruns for this code even if
        // an earlier call left it open.
        q.close();
        q.setParam(u"P_CDOPERADOR", Variant(code));
        q.open();
        if (q.eof()) return std::nullopt;
        SituationFacts facts;
        facts.disabled = q.fieldText(u"IDDESATIVADO") == "S";
        facts.blocked = q.fieldText(u"IDSTATUSENHA") == "I";
        facts.resetSinceChange = q.fieldText(u"IDTROCAOBRIGATORIA") == "S";
        facts.lastChange = moment(q.field(u"DTULTATUSENH"));
        facts.expiryDays = positiveDays(q.field(u"NRDIASEXPSEN"));
        facts.warningDays = positiveDays(q.field(u"NRDIASAVISO"));
        facts.attemptLimit = attemptLimitOf(q.field(u"NRERROSENHA"));
        const Variant tally = q.field(u"NRTENTATIVAS");
        // A null tally counts as no wrong attempts.
        facts.wrongAttempts = tally.isNull() ? 0 : tally.asInt();
        q.close();
        return situationAt(facts, storeNow(rdm, actor));
    });
}

// The policy is read by readPolicy before the list's own calls::read.
Variant::Packet blockedOperators(TrdmControleSenha& rdm, const Actor& actor) {
    const Policy policy = readPolicy(rdm);
    return calls::read(rdm, [&] {
        const datetime::DayCount now = storeNow(rdm, actor);
        store::DataPacket packet;
        packet.fields = listFields();
        store::Query& q = rdm.blockedOperatorList;
        q.close();
        for (q.open(); !q.eof(); q.next()) {
            SituationFacts facts;
            // Every row of this list is taken as blocked, so each state is Blocked. Only days left
            // vary, from the policy's expiry; warning and attempt limit stay unset.
            facts.blocked = true;
            facts.lastChange = moment(q.field(u"DTULTATUSENH"));
            facts.expiryDays = policy.expiryDays;
            appendRow(packet, trimmedCode(q.fieldText(u"CDOPERADOR")), facts.lastChange,
                      situationAt(facts, now));
        }
        q.close();
        return packet.encode();
    });
}

Variant::Packet expiringOperators(TrdmControleSenha& rdm, std::optional<std::int32_t> withinDays,
                                  const Actor& actor) {
    const Policy policy = readPolicy(rdm);
    return calls::read(rdm, [&] {
        store::DataPacket packet;
        packet.fields = listFields();
        // A policy with no positive expiry gives an empty packet that still carries the columns.
        const std::optional<double> expiry = positiveDays(policy.expiryDays);
        if (!expiry) return packet.encode();  // no password expires
        // Days left round up, so at most n left is at most n before the expiry.
        const double within =
            withinDays ? *withinDays : std::floor(positiveDays(policy.warningDays).value_or(0));
        const datetime::DayCount now = storeNow(rdm, actor);

        store::Query& q = rdm.expiringOperatorList;
        q.close();
        // The bound is now minus expiry plus within: now 1000, expiry 90 and within 7 give 917.
        // The rows the store returns are judged again below.
        q.setParam(u"P_LIMITE", Variant(now - *expiry + within));
        for (q.open(); !q.eof(); q.next()) {
            SituationFacts facts;
            facts.blocked = q.fieldText(u"IDSTATUSENHA") == "I";
            facts.resetSinceChange = q.fieldText(u"IDTROCAOBRIGATORIA") == "S";
            facts.lastChange = moment(q.field(u"DTULTATUSENH"));
            facts.expiryDays = expiry;
            facts.warningDays = policy.warningDays;
            const PasswordSituation s = situationAt(facts, now);
            // The store compares millisecond texts; the days decide.
            if (!s.daysLeft || *s.daysLeft > within) continue;
            appendRow(packet, trimmedCode(q.fieldText(u"CDOPERADOR")), facts.lastChange, s);
        }
        q.close();
        return packet.encode();
    });
}

void recordIdleClose(TrdmControleSenha& rdm, const std::string& code, const Actor& actor) {
    calls::write(rdm, [&](store::Transaction& transaction) {
        // The event has no detail; its moment comes from storeNow.
        calls::appendEvent(rdm, code, EventKind::IdleClosed, {}, actor, storeNow(rdm, actor));
        transaction.commit();
    });
}

}  // namespace cs::service
