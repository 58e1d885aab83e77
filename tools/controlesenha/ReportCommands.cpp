/*
 * Lists three things from the store: the operators that are blocked, the operators whose passwords
 * are about to expire, and the event trail. Each command checks its arguments first and throws
 * UsageError on a bad one, before any Store is opened. It then asks a service function for a
 * packet of rows. packetListing turns each named packet field into a keyed column with a
 * translated heading, and can convert the raw value into a word. The blocked and expiring lists
 * share showStates, while the audit trail builds an EventFilter from an optional operator code,
 * --since and --limit.
 */
#include <QDate>

#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Listings.h"
#include "tools/controlesenha/Text.h"

// The commands that list: the blocked operators, the passwords about to
// expire, and the event trail.
namespace cs::cli {
namespace {

using namespace Qt::StringLiterals;

// Gives this file's messages their Tr::tr, through CS_TOOL_TEXTS.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

// The operators of a list of password states, one a row.
void showStates(const Context& ctx, const Variant::Packet& packet) {
    // Turns the raw DSSITUACAO value into a word through stateWord, with the context captured by
    // reference.
    const auto state = [&ctx](const QVariant& v) { return stateWord(ctx, v); };
    // Each entry pairs a packet field with its key and heading; the optional third element
    // converts the field's value before it is shown.
    show(ctx,
         packetListing(packet, {{u"CDOPERADOR"_s, {u"operator"_s, Tr::tr("Operador")}},
                                {u"DSSITUACAO"_s, {u"state"_s, Tr::tr("Situação")}, state},
                                {u"NRDIASRESTANTES"_s, {u"daysLeft"_s, Tr::tr("Dias até vencer")}},
                                {u"DTULTATUSENH"_s, {u"lastChange"_s, Tr::tr("Última troca")}}}),
         &packet);
}

}  // namespace

// Takes no operator code: the list always covers every blocked operator visible to the
// administrator.
int cmdBlocked(Context& ctx) {
    if (!ctx.args.positional.isEmpty())
        throw UsageError(Tr::tr("blocked não aceita código de operador"));
    Store s(ctx.settings, false);
    showStates(ctx, service::blockedOperators(s.rdm, service::Actor::administrator()));
    return kOk;
}

// When --within is absent, within stays empty and is passed on as such to expiringOperators.
int cmdExpiring(Context& ctx) {
    const Args& a = ctx.args;
    if (!a.positional.isEmpty()) throw UsageError(Tr::tr("expiring não aceita código de operador"));
    std::optional<std::int32_t> within;
    if (a.options.contains(QStringLiteral("--within"))) {
        bool ok = false;
        const int n = a.option(QStringLiteral("--within")).toInt(&ok);
        // For example, --within 30 gives 30, while -1, 4000 or text that toInt cannot read (ok
        // false) all throw.
        if (!ok || n < 0 || n > 3650) {
            throw UsageError(Tr::tr("--within aceita um número inteiro de dias de 0 a 3650, não %1")
                                 .arg(inQuotes(a.option(QStringLiteral("--within")))));
        }
        within = n;
    }
    Store s(ctx.settings, false);
    showStates(ctx, service::expiringOperators(s.rdm, within, service::Actor::administrator()));
    return kOk;
}

// The event trail, newest first.
int cmdAudit(Context& ctx) {
    const Args& a = ctx.args;
    service::EventFilter filter;
    // At most one positional argument is allowed, and that one is the operator code.
    if (a.positional.size() > 1) throw UsageError(Tr::tr("dê no máximo um código de operador"));
    if (!a.positional.isEmpty()) filter.operatorCode = operatorCode(a.positional.front());
    if (a.options.contains(QStringLiteral("--since"))) {
        const QString text = a.option(QStringLiteral("--since"));
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // The length test keeps only the exact ten-character form, so a date written any other way
        // is refused even if QDate reads it.
        if (!day.isValid() || text.size() != 10) {
            throw UsageError(
                Tr::tr("--since aceita uma data como AAAA-MM-DD, não %1").arg(inQuotes(text)));
        }
        // The filter starts at the beginning of that day in local time.
        filter.since = datetime::fromQDateTime(day.startOfDay());
    }
    if (a.options.contains(QStringLiteral("--limit"))) {
        bool ok = false;
        const int n = a.option(QStringLiteral("--limit")).toInt(&ok);
        // Only a lower bound: any count from 1 upward is accepted.
        if (!ok || n < 1) {
            throw UsageError(Tr::tr("--limit aceita um número inteiro de 1 ou mais, não %1")
                                 .arg(inQuotes(a.option(QStringLiteral("--limit")))));
        }
        filter.limit = n;
    }
    Store s(ctx.settings, false);
    // An operator code that names no operator is refused here, after the store is open and before
    // the trail is read.
    if (filter.operatorCode) requireOperator(s, *filter.operatorCode);
    const Variant::Packet packet = service::eventTrail(s.rdm, filter);
    const auto kind = [&ctx](const QVariant& v) { return eventWord(ctx, v); };
    show(ctx,
         packetListing(packet, {{u"NREVENTO"_s, {u"event"_s, Tr::tr("Nº")}},
                                {u"DTEVENTO"_s, {u"at"_s, Tr::tr("Quando")}},
                                {u"CDOPERADOR"_s, {u"operator"_s, Tr::tr("Operador")}},
                                {u"TPEVENTO"_s, {u"kind"_s, Tr::tr("Evento")}, kind},
                                {u"NMTERMINAL"_s, {u"terminal"_s, Tr::tr("Terminal")}},
                                {u"NMUSUARIOSO"_s, {u"user"_s, Tr::tr("Usuário")}},
                                {u"DSDETALHE"_s, {u"detail"_s, Tr::tr("Detalhe")}}}),
         &packet);
    return kOk;
}

}  // namespace cs::cli
