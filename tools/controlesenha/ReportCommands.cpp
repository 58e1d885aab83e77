#include <QDate>

#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "tools/controlesenha/Commands.h"

// The commands that list: the blocked operators, the passwords about to
// expire, and the event trail.
namespace cs::cli {

int cmdBlocked(Context& ctx) {
    if (!ctx.args.positional.isEmpty()) throw UsageError("blocked takes no operator code");
    Store s(ctx.settings, false);
    printPacket(ctx.io.out, service::blockedOperators(s.rdm, service::Actor::administrator()));
    return kOk;
}

int cmdExpiring(Context& ctx) {
    const Args& a = ctx.args;
    if (!a.positional.isEmpty()) throw UsageError("expiring takes no operator code");
    std::optional<std::int32_t> within;
    if (a.options.contains(QStringLiteral("--within"))) {
        bool ok = false;
        const int n = a.option(QStringLiteral("--within")).toInt(&ok);
        if (!ok || n < 0 || n > 3650) {
            throw UsageError("--within takes a whole number of days from 0 to 3650, not " +
                             quoted(a.option(QStringLiteral("--within"))));
        }
        within = n;
    }
    Store s(ctx.settings, false);
    printPacket(ctx.io.out,
                service::expiringOperators(s.rdm, within, service::Actor::administrator()));
    return kOk;
}

// The event trail, newest first.
int cmdAudit(Context& ctx) {
    const Args& a = ctx.args;
    service::EventFilter filter;
    if (a.positional.size() > 1) throw UsageError("give at most one operator code");
    if (!a.positional.isEmpty()) filter.operatorCode = operatorCode(a.positional.front());
    if (a.options.contains(QStringLiteral("--since"))) {
        const QString text = a.option(QStringLiteral("--since"));
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid() || text.size() != 10) {
            throw UsageError("--since takes a date as YYYY-MM-DD, not " + quoted(text));
        }
        filter.since = datetime::fromQDateTime(day.startOfDay());
    }
    if (a.options.contains(QStringLiteral("--limit"))) {
        bool ok = false;
        const int n = a.option(QStringLiteral("--limit")).toInt(&ok);
        if (!ok || n < 1) {
            throw UsageError("--limit takes a whole number of 1 or more, not " +
                             quoted(a.option(QStringLiteral("--limit"))));
        }
        filter.limit = n;
    }
    Store s(ctx.settings, false);
    if (filter.operatorCode) requireOperator(s, *filter.operatorCode);
    printPacket(ctx.io.out, service::eventTrail(s.rdm, filter));
    return kOk;
}

}  // namespace cs::cli
