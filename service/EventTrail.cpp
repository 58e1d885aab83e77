// The event trail: who acts and when, and the events appended and read.
#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <array>
#include <limits>

#include "service/Calls.h"
#include "service/PasswordState.h"
#include "store/Cp1252.h"

namespace cs::service {
namespace {

// Text for the trail: 8-bit, a character without such a form as "?", cut.
std::string trailText(const QString& text, qsizetype width) {
    QString safe;
    // The text is cut to width UTF-16 units before mapping. Each kept character maps to one 8-bit
    // byte or to "?".
    for (const QChar c : text.left(width)) {
        safe.append(cp1252::representable(QStringView(&c, 1)) ? c : QLatin1Char('?'));
    }
    return cp1252::fromUnicode(safe);
}

std::string userName() {
    // This buffer holds the strings getpwuid_r fills in. When it is too small or the uid has no
    // entry, the trail gets "uid N" instead.
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // This is the effective uid, the user the process acts as.
    const uid_t uid = ::geteuid();
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return trailText(QString::fromLocal8Bit(found->pw_name), 64);
    }
    return "uid " + std::to_string(uid);
}
}  // namespace

// Only the host name is set. The OS user stays empty, and appendEvent stores it as null.
Actor Actor::thisTerminal() {
    Actor a;
    a.terminal = trailText(QSysInfo::machineHostName(), 64);
    return a;
}

Actor Actor::administrator() {
    // Adds the OS user to the terminal's name.
    Actor a = thisTerminal();
    a.osUser = userName();
    return a;
}

const char* eventKindText(EventKind kind) noexcept {
    switch (kind) {
        case EventKind::Changed:
            return "changed";
        case EventKind::Refused:
            return "refused";
        case EventKind::WrongPassword:
            return "wrong-password";
        case EventKind::Warned:
            return "warned";
        case EventKind::Blocked:
            return "blocked";
        case EventKind::Reset:
            return "reset";
        case EventKind::Unblocked:
            return "unblocked";
        case EventKind::PolicyChanged:
            return "policy-changed";
        case EventKind::IdleClosed:
            return "idle-closed";
        // The store's care.
        case EventKind::Backup:
            return "backup";
        case EventKind::Restored:
            return "restored";
        case EventKind::OperatorAdded:
            return "operator-added";
        case EventKind::OperatorRenamed:
            return "operator-renamed";
        case EventKind::OperatorDisabled:
            return "operator-disabled";
        case EventKind::OperatorEnabled:
            return "operator-enabled";
        case EventKind::OperatorRemoved:
            return "operator-removed";
        case EventKind::GroupAdded:
            return "group-added";
        case EventKind::GroupChanged:
            return "group-changed";
        case EventKind::BranchGranted:
            return "branch-granted";
        case EventKind::BranchRevoked:
            return "branch-revoked";
        case EventKind::Imported:
            return "imported";
        case EventKind::Exported:
            return "exported";
    }
    // This is reached only by a value outside the enumerators, which gives an empty kind.
    return "";
}

datetime::DayCount storeNow(TrdmControleSenha& rdm, const Actor& actor) {
    // A store with a server clock dates events by its own time, so events written from different
    // terminals share one clock. Any other store takes the actor's clock.
    if (!rdm.adcControleSenha.capabilities().serverClock) return actor.clock();
    store::Query& q = rdm.storeClock;
    q.close();
    q.open();
    const Variant now = q.field(u"AGORA");
    q.close();
    return now.asDouble();
}

namespace calls {

void appendEvent(TrdmControleSenha& rdm, const std::optional<std::string>& code, EventKind kind,
                 const std::string& detail, const Actor& actor, datetime::DayCount moment) {
    // Empty terminal, user or detail texts are stored as null, not as empty strings.
    const auto textOrNull = [](const std::string& s) {
        return s.empty() ? Variant::null() : Variant(s);
    };
    store::Command& e = rdm.insertEvent;
    e.setParam(u"P_CDOPERADOR", code ? Variant(*code) : Variant::null());
    e.setParam(u"P_DTEVENTO", Variant(moment));
    e.setParam(u"P_TPEVENTO", Variant(eventKindText(kind)));
    e.setParam(u"P_NMTERMINAL", textOrNull(actor.terminal));
    e.setParam(u"P_NMUSUARIOSO", textOrNull(actor.osUser));
    e.setParam(u"P_DSDETALHE", textOrNull(detail));
    e.execute();
}

}  // namespace calls

void recordRefusal(TrdmControleSenha& rdm, const std::string& code, const std::string& rule,
                   const Actor& actor) {
    // Recorded in a transaction of its own, apart from the refused password write.
    calls::write(rdm, [&](store::Transaction& transaction) {
        calls::appendEvent(rdm, code, EventKind::Refused, rule, actor, storeNow(rdm, actor));
        transaction.commit();
    });
}

Variant::Packet eventTrail(TrdmControleSenha& rdm, const EventFilter& filter) {
    return calls::read(rdm, [&] {
        store::Query& q = rdm.events;
        q.close();
        // "S" goes with no operator filter and "N" with one. P_CDOPERADOR then gets an empty code.
        q.setParam(u"P_TODOS", Variant(filter.operatorCode ? "N" : "S"));
        q.setParam(u"P_CDOPERADOR", Variant(filter.operatorCode.value_or(std::string())));
        // With no bound given, since is 0.0 and the limit is 2147483647 sent as text.
        q.setParam(u"P_DESDE", Variant(filter.since.value_or(0.0)));
        q.setParam(u"P_LIMITE", Variant(std::to_string(filter.limit.value_or(
                                    std::numeric_limits<std::int32_t>::max()))));
        q.open();
        // The query's rows come back as a packet through store::Provider.
        return store::Provider(q).data().asPacket();
    });
}

}  // namespace cs::service
