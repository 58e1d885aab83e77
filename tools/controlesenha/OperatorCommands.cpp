#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Consiste.h"
#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/TemporaryPassword.h"
#include "store/Cp1252.h"
#include "tools/controlesenha/Commands.h"

// The commands on one operator: the record and history, the verdict on a
// password, the administrator's acts, the situation, and the form's change.
namespace cs::cli {
namespace {

QJsonObject operatorResult(const std::string& code, const char* what) {
    return {{QStringLiteral("operator"), cp1252::toUnicode(code)},
            {QString::fromLatin1(what), true}};
}

// A JSON value as its text.
QString jsonText(const QJsonValue& v) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QJsonValue optionalNumber(const std::optional<std::int32_t>& n) {
    return n ? QJsonValue(*n) : QJsonValue(QJsonValue::Null);
}

// The form's messages, one a line, as the form would show them; held until
// the confirmation has ended, so that a failure leaves standard output empty.
class HeldMessages final : public host::MessageSink {
public:
    void show(const QString& text, int, const QString&) override { shown.push_back(text); }
    std::vector<QString> shown;
};
}  // namespace

int cmdLookup(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const std::string branch = eightBit(ctx.args.option(QStringLiteral("--branch")), "--branch");
    Store s(ctx.settings, false);
    requireOperator(s, code);
    printPacket(ctx.io.out, service::operatorRecord(s.rdm, host::Ajusta(code, 12), branch));
    return kOk;
}

int cmdHistory(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    requireOperator(s, code);
    printPacket(ctx.io.out, service::passwordHistory(s.rdm, code));
    return kOk;
}

int cmdCheck(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const host::Secret password = readPassword(ctx.io, Asked::Password);
    Store s(ctx.settings, false);
    // The verdict of a code that names no one would be "OK" (no main group,
    // no control): a typing error must not pass for an accepted password.
    requireOperator(s, code);
    service::Verdict verdict;
    try {
        verdict = service::judgePassword(s.rdm, code, password.str());
    } catch (...) {
        // The store's failures travel out of the verdict; name the statement.
        throw service::failureOf(s.rdm, std::current_exception());
    }
    // The verdict array's five figures: status, upper-case letters, digits,
    // minimum length, and the depth when the password was used before.
    const bool repeated = verdict.status == service::VerdictStatus::Repeated;
    print(ctx.io.out,
          QJsonArray{QString::fromLatin1(service::statusText(verdict.status)), verdict.upperCase,
                     verdict.digits, verdict.minLength, repeated ? verdict.depth : 0.0});
    // A rule beyond the picture's is "ERRO" in the array; its own message
    // says which.
    if (const QString why = refusalMessage(verdict); !why.isEmpty()) {
        ctx.io.err << "controlesenha: " << why << '\n';
    }
    // A refusal is a result, not an error: the verdict is printed either way,
    // and the status tells a script which it was.
    return verdict.status == service::VerdictStatus::Accepted ? kOk : kRefused;
}

// The administrator's acts: the password replaced is the one the store holds
// under the row's lock; reset and unblock clear the count of wrong attempts.
// A reset judges the new password against the policy's picture (--any sets
// one outside it), or makes one that meets it (--generate), printed once;
// the operator must then change it.
int cmdReset(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const bool generate = ctx.args.options.contains(QStringLiteral("--generate"));
    const bool any = ctx.args.options.contains(QStringLiteral("--any"));
    if (generate && any) {
        throw UsageError(
            "--generate makes a password that meets the picture; --any does not go "
            "with it");
    }
    host::Secret password;
    if (!generate) {
        password = readPassword(ctx.io, Asked::New);
        // A person types it twice, as passwd asks.
        if (ctx.io.terminal != nullptr &&
            readPassword(ctx.io, Asked::Retyped).str() != password.str()) {
            throw UsageError("the two new passwords differ; nothing was changed");
        }
    }
    Store s(ctx.settings, false);
    if (generate) {
        const service::Verdict demands =
            service::judgePicture(service::readPolicy(s.rdm).picture, {});
        try {
            password = host::Secret(
                service::temporaryPassword(demands.upperCase, demands.digits, demands.minLength));
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
    }
    const service::ResetOutcome outcome = service::resetByAdministrator(
        s.rdm, code, password.str(), {any, generate}, service::Actor::administrator());
    switch (outcome.result) {
        case service::ResetResult::NoOperator:
            throw UsageError(noOperator(code));
        case service::ResetResult::OutsidePicture: {
            const service::Verdict& v = outcome.verdict;
            ctx.io.err << "controlesenha: the new password does not meet the picture ("
                       << (v.status == service::VerdictStatus::TooShort
                               ? QStringLiteral("at least %1 characters").arg(v.minLength)
                               : QStringLiteral("at least %1 capital(s) and %2 digit(s)")
                                     .arg(v.upperCase)
                                     .arg(v.digits))
                       << "); nothing was changed (--any sets it all the same)\n";
            return kRefused;
        }
        case service::ResetResult::Untypable:
            ctx.io.err << "controlesenha: the new password has a character no terminal types, at "
                          "position "
                       << outcome.untypableAt << "; nothing was changed\n";
            return kRefused;
        case service::ResetResult::EmptyPassword:
            ctx.io.err << "controlesenha: an empty password is never stored; nothing was changed\n";
            return kRefused;
        case service::ResetResult::Reset:
            break;
    }
    QJsonObject result = operatorResult(code, "changed");
    if (generate) result.insert(QStringLiteral("password"), cp1252::toUnicode(password.str()));
    print(ctx.io.out, result);
    ctx.io.out.flush();
    return kOk;
}

int cmdBlock(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    if (!service::blockOperator(s.rdm, code, service::Actor::administrator())) {
        throw UsageError(noOperator(code));
    }
    print(ctx.io.out, operatorResult(code, "blocked"));
    return kOk;
}

int cmdUnblock(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    if (!service::unblockOperator(s.rdm, code, service::Actor::administrator())) {
        throw UsageError(noOperator(code));
    }
    print(ctx.io.out, operatorResult(code, "unblocked"));
    return kOk;
}

// The operator's password situation, one object, its members in this order.
int cmdStatus(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    const std::optional<service::PasswordSituation> situation =
        service::passwordSituation(s.rdm, code, service::Actor::administrator());
    if (!situation) throw UsageError(noOperator(code));
    const std::pair<const char*, QJsonValue> members[] = {
        {"operator", cp1252::toUnicode(code)},
        {"state", QString::fromLatin1(service::stateText(situation->state))},
        {"daysLeft", optionalNumber(situation->daysLeft)},
        {"attemptsLeft", optionalNumber(situation->attemptsLeft)},
    };
    QStringList parts;
    for (const auto& [name, value] : members) {
        parts << jsonText(QString::fromLatin1(name)) + u':' + jsonText(value);
    }
    ctx.io.out << u'{' << parts.join(u',') << "}\n";
    return kOk;
}

// One confirmation of the change-password form, through the form's own flow:
// current password, new password and confirmation on three lines.
int cmdChange(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const host::Secret atual = readPassword(ctx.io, Asked::Current);
    const host::Secret nova = readPassword(ctx.io, Asked::New);
    const host::Secret confirma = readPassword(ctx.io, Asked::Confirmation);
    Store s(ctx.settings, false);
    requireOperator(s, code);

    dialog::DataModuleServices services(s.rdm, service::Actor::administrator());
    dialog::MemoryView view;
    HeldMessages messages;
    // The form tells an operator a failure in the catalogue's words; the
    // administrator here reads its detail.
    std::vector<std::string> failures;
    dialog::AlterarSenhaDeps deps{services, messages,
                                  [](const QString&, bool, bool, int) -> QString {
                                      throw std::logic_error("no on-screen keyboard here");
                                  },
                                  datetime::systemClock()};
    deps.log = [&failures](std::string_view, const std::string& detail) {
        failures.push_back(detail);
    };
    dialog::AlterarSenhaLogic form(view, std::move(deps));
    const auto failure = [&](const char* fallback) {
        if (!failures.empty()) return failures.back();
        return messages.shown.empty() ? std::string(fallback) : messages.shown.back().toStdString();
    };
    const Variant params[] = {Variant(code)};
    try {
        form.InicializaForm(params, 0, QString());
    } catch (const host::SilentAbort&) {
        // Shown to the held messages: the failure is the last of them.
        throw std::runtime_error(failure("the form did not open"));
    }
    if (form.operatorRecord().isEmpty()) throw UsageError(noOperator(code));

    // A blocked operator's form takes nothing in: it says so, as the form does.
    if (form.operatorBlocked()) {
        ctx.io.out << cp1252::toUnicode(view.notice) << '\n';
        ctx.io.out.flush();
        ctx.io.err << "controlesenha: the operator's password is blocked\n";
        return kRefused;
    }
    form.FormActivate();
    form.setText(dialog::Field::Current, atual.str());
    form.setText(dialog::Field::New, nova.str());
    form.setText(dialog::Field::Confirmation, confirma.str());
    const dialog::HandlerResult r = form.guarded([&form] { form.sbtEnterClick(); });
    if (r != dialog::HandlerResult::Done) {
        throw std::runtime_error(failure("the change failed"));
    }
    for (const QString& m : messages.shown) ctx.io.out << m << '\n';
    ctx.io.out.flush();
    if (form.passwordChanged()) return kOk;
    if (view.closed > 0) ctx.io.err << "controlesenha: the operator's password is blocked\n";
    return kRefused;
}

}  // namespace cs::cli
