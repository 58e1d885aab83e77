#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Consiste.h"
#include "service/Administration.h"
#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/TemporaryPassword.h"
#include "store/Cp1252.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Listings.h"
#include "tools/controlesenha/Output.h"
#include "tools/controlesenha/PolicyWords.h"
#include "tools/controlesenha/Text.h"

// The commands on one operator: the record and history, the verdict on a
// password, the administrator's acts, the situation, and the form's change.
namespace cs::cli {

using namespace Qt::StringLiterals;

namespace {

struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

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
    const Variant::Packet packet = service::operatorRecord(s.rdm, host::Ajusta(code, 12), branch);
    if (ctx.output == OutputMode::Script || ctx.output == OutputMode::Packet) {
        printPacket(ctx.io.out, packet);
        return kOk;
    }
    // The stored password and the group's till password are never shown.
    const auto statusWord = [&ctx](const QVariant& v) -> QVariant {
        if (v.isNull()) return v;
        const bool blocked = v.toString() == QLatin1String("I");
        if (ctx.output != OutputMode::Table) return blocked ? u"blocked"_s : u"active"_s;
        return blocked ? Tr::tr("bloqueada") : Tr::tr("ativa");
    };
    // The operator's standing at the branch: A (active) or I (inactive).
    const auto standing = [&ctx](const QVariant& v) -> QVariant {
        if (v.isNull() || ctx.output != OutputMode::Table) return v;
        if (v.toString() == QLatin1String("A")) return Tr::tr("ativo");
        if (v.toString() == QLatin1String("I")) return Tr::tr("inativo");
        return v;
    };
    const Listing record = packetListing(
        packet,
        {{u"CDOPERADOR"_s, {u"operator"_s, Tr::tr("Operador")}},
         {u"NMOPERADOR"_s, {u"name"_s, Tr::tr("Nome")}},
         {u"HABILITADO"_s, {u"branchPermitted"_s, Tr::tr("Permitido na filial")}, flagValue},
         {u"IDOPERATIVO"_s, {u"operative"_s, Tr::tr("Situação na filial")}, standing},
         {u"IDSTATUSENHA"_s, {u"password"_s, Tr::tr("Senha")}, statusWord},
         {u"DTULTATUSENH"_s, {u"lastChange"_s, Tr::tr("Última troca")}},
         {u"DTULTACESOPER"_s, {u"lastAccess"_s, Tr::tr("Último acesso")}}});
    showRecord(ctx, record.columns, record.rows.value(0));
    return kOk;
}

int cmdHistory(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    requireOperator(s, code);
    const Variant::Packet packet = service::passwordHistory(s.rdm, code);
    if (ctx.output == OutputMode::Script || ctx.output == OutputMode::Packet) {
        printPacket(ctx.io.out, packet);
        return kOk;
    }
    // When and by whom, never the values: who is the trail's change or reset
    // written at the moment the replaced password went to the history.
    Listing listing =
        packetListing(packet, {{u"DTALTSENHA"_s, {u"replaced"_s, Tr::tr("Trocada em")}}});
    service::EventFilter filter;
    filter.operatorCode = code;
    const Listing trail = packetListing(
        service::eventTrail(s.rdm, filter),
        {{u"DTEVENTO"_s, {}}, {u"TPEVENTO"_s, {}}, {u"NMTERMINAL"_s, {}}, {u"NMUSUARIOSO"_s, {}}});
    listing.columns << Column{u"kind"_s, Tr::tr("Como")}
                    << Column{u"terminal"_s, Tr::tr("Terminal")}
                    << Column{u"user"_s, Tr::tr("Usuário")};
    for (Row& row : listing.rows) {
        Row who{QVariant(), QVariant(), QVariant()};
        const QDateTime at = row.value(0).toDateTime();
        for (const Row& e : trail.rows) {
            const QString kind = e.value(1).toString();
            if ((kind == QLatin1String("changed") || kind == QLatin1String("reset")) &&
                at.isValid() && std::llabs(e.value(0).toDateTime().secsTo(at)) <= 2) {
                who = Row{eventWord(ctx, kind), e.value(2), e.value(3)};
                break;
            }
        }
        row << who;
    }
    show(ctx, listing);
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
    const bool accepted = verdict.status == service::VerdictStatus::Accepted;
    const int status = accepted ? kOk : kRefused;
    const bool repeated = verdict.status == service::VerdictStatus::Repeated;
    if (ctx.output == OutputMode::Script || ctx.output == OutputMode::Packet) {
        // The verdict array's five figures: status, upper-case letters, digits,
        // minimum length, and the depth when the password was used before.
        print(ctx.io.out, QJsonArray{QString::fromLatin1(service::statusText(verdict.status)),
                                     verdict.upperCase, verdict.digits, verdict.minLength,
                                     repeated ? verdict.depth : 0.0});
        // A rule beyond the picture's is "ERRO" in the array; its own
        // message says which.
        if (const QString why = refusalMessage(verdict); !why.isEmpty()) {
            ctx.io.err << "controlesenha: " << why << '\n';
        }
        // A refusal is a result, not an error: the verdict is printed either
        // way, and the status tells a script which it was.
        return status;
    }
    const QString rule = refusedRule(verdict, password.str());
    if (ctx.output == OutputMode::Json) {
        const char* text = service::statusText(verdict.status);
        print(ctx.io.out,
              QJsonObject{
                  {QStringLiteral("status"), *text != '\0' ? QJsonValue(QString::fromLatin1(text))
                                                           : QJsonValue(QJsonValue::Null)},
                  {QStringLiteral("capitals"), verdict.upperCase},
                  {QStringLiteral("digits"), verdict.digits},
                  {QStringLiteral("length"), verdict.minLength},
                  {QStringLiteral("depth"), repeated ? verdict.depth : 0.0},
                  {QStringLiteral("rule"),
                   rule.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(rule)}});
        return status;
    }
    // At a terminal: the verdict in words; a refusal is the one line that says why.
    const bool control =
        service::readPolicy(s.rdm).controlFlag == "S" && service::mainGroupFlag(s.rdm, code) == "S";
    const QString sentence = verdictSentence(verdict, rule, control);
    if (accepted) {
        ctx.io.out << sentence << '\n';
    } else {
        ctx.io.err << "controlesenha: " << sentence << '\n';
    }
    return status;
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
            Tr::tr("--generate cria uma senha que cumpre o formato; --any não vai "
                   "com ela"));
    }
    host::Secret password;
    if (!generate) {
        password = readPassword(ctx.io, Asked::New);
        // A person types it twice, as passwd asks.
        if (ctx.io.terminal != nullptr &&
            readPassword(ctx.io, Asked::Retyped).str() != password.str()) {
            throw UsageError(Tr::tr("as duas novas senhas diferem; nada foi mudado"));
        }
    }
    Store s(ctx.settings, false);
    if (generate) password = madePassword(s);
    const service::ResetOutcome outcome = service::resetByAdministrator(
        s.rdm, code, password.str(), {any, generate}, service::Actor::administrator());
    switch (outcome.result) {
        case service::ResetResult::NoOperator:
            throw UsageError(noOperator(code));
        case service::ResetResult::OutsidePicture: {
            const service::Verdict& v = outcome.verdict;
            ctx.io.err << "controlesenha: "
                       << (v.status == service::VerdictStatus::TooShort
                               ? Tr::tr("a nova senha não cumpre o formato (pelo menos %1 "
                                        "caracteres); nada foi mudado (--any a grava mesmo assim)")
                                     .arg(v.minLength)
                               : Tr::tr("a nova senha não cumpre o formato (pelo menos %1 "
                                        "maiúscula(s) e %2 dígito(s)); nada foi mudado (--any a "
                                        "grava mesmo assim)")
                                     .arg(v.upperCase)
                                     .arg(v.digits))
                       << '\n';
            return kRefused;
        }
        case service::ResetResult::Untypable:
            ctx.io.err << "controlesenha: "
                       << Tr::tr(
                              "a nova senha tem um caractere que nenhum terminal digita, na "
                              "posição %1; nada foi mudado")
                              .arg(outcome.untypableAt)
                       << '\n';
            return kRefused;
        case service::ResetResult::EmptyPassword:
            ctx.io.err << "controlesenha: "
                       << Tr::tr("uma senha vazia nunca é gravada; nada foi mudado") << '\n';
            return kRefused;
        case service::ResetResult::Reset:
            break;
    }
    QJsonObject result = operatorResult(code, "changed");
    if (generate) result.insert(QStringLiteral("password"), cp1252::toUnicode(password.str()));
    const QString who = cp1252::toUnicode(code);
    showDone(ctx,
             generate ? Tr::tr("Senha provisória de %1: %2\nO operador precisa trocá-la no "
                               "próximo acesso.")
                            .arg(who, cp1252::toUnicode(password.str()))
                      : Tr::tr("Senha de %1 redefinida; o operador precisa trocá-la no "
                               "próximo acesso.")
                            .arg(who),
             result);
    ctx.io.out.flush();
    return kOk;
}

// Idempotent: a second block or unblock writes no event, and says so.
int blockOrUnblock(Context& ctx, bool block) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    const service::AdminOutcome o =
        service::setOperatorBlocked(s.rdm, code, block, service::Actor::administrator());
    if (o.result == service::AdminResult::NoOperator) throw UsageError(noOperator(code));
    const bool changed = o.result == service::AdminResult::Done;
    QJsonObject json = operatorResult(code, block ? "blocked" : "unblocked");
    json.insert(QStringLiteral("changed"), changed);
    QString sentence;
    if (block) {
        sentence = changed ? Tr::tr("Operador %1 bloqueado.")
                           : Tr::tr("O operador %1 já estava bloqueado; nada mudou.");
    } else {
        sentence = changed ? Tr::tr("Operador %1 desbloqueado.")
                           : Tr::tr("O operador %1 não estava bloqueado; nada mudou.");
    }
    showDone(ctx, sentence.arg(cp1252::toUnicode(code)), json);
    return kOk;
}

int cmdBlock(Context& ctx) {
    return blockOrUnblock(ctx, true);
}

int cmdUnblock(Context& ctx) {
    return blockOrUnblock(ctx, false);
}

// The operator's password situation, one object, its members in this order.
int cmdStatus(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    const std::optional<service::PasswordSituation> situation =
        service::passwordSituation(s.rdm, code, service::Actor::administrator());
    if (!situation) throw UsageError(noOperator(code));
    if (ctx.output == OutputMode::Table) {
        showRecord(ctx,
                   {{u"operator"_s, Tr::tr("Operador")},
                    {u"state"_s, Tr::tr("Situação da senha")},
                    {u"daysLeft"_s, Tr::tr("Dias até vencer")},
                    {u"attemptsLeft"_s, Tr::tr("Tentativas restantes")}},
                   Row{cp1252::toUnicode(code),
                       stateWord(ctx, QString::fromLatin1(service::stateText(situation->state))),
                       situation->daysLeft ? QVariant(*situation->daysLeft) : QVariant(),
                       situation->attemptsLeft ? QVariant(*situation->attemptsLeft) : QVariant()});
        return kOk;
    }
    // For scripts, one object, its members in this order.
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

    const FormTexts formTexts(ctx.language);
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
    const auto failure = [&](const QString& fallback) {
        if (!failures.empty()) return failures.back();
        return (messages.shown.empty() ? fallback : messages.shown.back()).toStdString();
    };
    const auto blockedLine = [] { return Tr::tr("a senha do operador está bloqueada"); };
    const Variant params[] = {Variant(code)};
    try {
        form.InicializaForm(params, 0, QString());
    } catch (const host::SilentAbort&) {
        // Shown to the held messages: the failure is the last of them.
        throw std::runtime_error(failure(Tr::tr("o formulário não abriu")));
    }
    if (form.operatorRecord().isEmpty()) throw UsageError(noOperator(code));

    // A disabled or blocked operator's form takes nothing in: it says so, as
    // the form does.
    if (form.operatorDisabled()) {
        ctx.io.out << cp1252::toUnicode(view.notice) << '\n';
        ctx.io.out.flush();
        ctx.io.err << "controlesenha: " << Tr::tr("o operador está desativado") << '\n';
        return kRefused;
    }
    if (form.operatorBlocked()) {
        ctx.io.out << cp1252::toUnicode(view.notice) << '\n';
        ctx.io.out.flush();
        ctx.io.err << "controlesenha: " << blockedLine() << '\n';
        return kRefused;
    }
    form.FormActivate();
    form.setText(dialog::Field::Current, atual.str());
    form.setText(dialog::Field::New, nova.str());
    form.setText(dialog::Field::Confirmation, confirma.str());
    const dialog::HandlerResult r = form.guarded([&form] { form.sbtEnterClick(); });
    if (r != dialog::HandlerResult::Done) {
        throw std::runtime_error(failure(Tr::tr("a troca falhou")));
    }
    if (ctx.output == OutputMode::Json) {
        QJsonArray shown;
        for (const QString& m : messages.shown) shown.append(m);
        print(ctx.io.out, QJsonObject{{u"operator"_s, cp1252::toUnicode(code)},
                                      {u"changed"_s, form.passwordChanged()},
                                      {u"messages"_s, shown}});
    } else {
        for (const QString& m : messages.shown) ctx.io.out << m << '\n';
    }
    ctx.io.out.flush();
    if (form.passwordChanged()) return kOk;
    if (view.closed > 0) ctx.io.err << "controlesenha: " << blockedLine() << '\n';
    return kRefused;
}

}  // namespace cs::cli
