/*
 * Turns typed policy values into words for people and keys for scripts: picture-grammar faults
 * into sentences, a verdict into a rule key and a sentence, and a stored policy into keyed, valued
 * explanation lines. wellFormedPicture checks an option's picture for size and encoding, encodes
 * it to Windows-1252 and parses it, throwing UsageError with pictureFaultText's sentence on a
 * fault. refusedRule and verdictSentence go together: the key refusedRule picks decides whether
 * verdictSentence speaks of capitals or of digits for a composition refusal. explainPolicy first
 * settles a ControlReason, and that reason decides which lines follow the control line.
 */
#include "tools/controlesenha/PolicyWords.h"

#include <cmath>

#include "service/ConversionError.h"
#include "service/PasswordRules.h"
#include "store/Cp1252.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Text.h"

namespace cs::cli {
namespace {

// Holder of Tr::tr for this file's messages, under the Tool context rather than the Policy one.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

// The names of the functions that make texts are unqualified: the
// translation tool takes a qualified one for a class and loses the context.
using Text8 = std::string;

// Stored policy text is Windows-1252 bytes; this gives it as a QString for messages and JSON
// values.
QString text8(const std::string& s) {
    return cp1252::toUnicode(s);
}

// A count of the policy as people write it: whole numbers without a point.
QVariant count(double d) {
    // Example: 5.0 becomes qint64 5 and prints as "5"; 2.5, NaN, infinity and magnitudes of 1e15
    // or more stay doubles, and the bound keeps the cast inside qint64's range.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15) {
        return QVariant::fromValue(static_cast<qint64>(d));
    }
    return d;
}

// Whole values go through qint64, so a stored 30.0 prints as plain digits in a sentence.
QString shown(double d) {
    return count(d).toString();
}

}  // namespace

// f.text is the offending piece in Windows-1252, f.at a position and f.limit a bound; each case
// uses only the fields its sentence names. A code outside the switch falls through to an empty
// string.
QString pictureFaultText(const service::PictureFault& f) {
    using Code = service::PictureFaultCode;
    const QString piece = text8(f.text);
    switch (f.code) {
        case Code::Empty:
            return Tr::tr(
                "o formato está vazio; escreva um X por caractere, como XXXXXXXX[M1][N1]");
        case Code::TooLong:
            return Tr::tr("o formato tem mais de %1 caracteres").arg(f.limit);
        case Code::Blank:
            return Tr::tr(
                       "o formato tem um espaço ou caractere de controle na posição %1; "
                       "escreva-o sem espaços")
                .arg(f.at);
        case Code::DigitsForLength:
            return Tr::tr(
                       "o tamanho se escreve com um X por caractere, não com o número %1: "
                       "XXXXXXXX pede 8 caracteres")
                .arg(piece);
        case Code::NoLength:
            return Tr::tr(
                "o formato começa por uma etiqueta; o tamanho, um X por caractere, "
                "vem antes dela, como XXXXXXXX[M1][N1]");
        case Code::NotLengthCharacter:
            return Tr::tr("o tamanho se escreve só com X; '%1' na posição %2 não vale")
                .arg(piece)
                .arg(f.at);
        case Code::LowerCaseTag:
            return Tr::tr("a etiqueta %1 vai em maiúsculas: [Mn] pede maiúsculas, [Nn] dígitos")
                .arg(piece);
        case Code::UnknownTag:
            return Tr::tr("a etiqueta %1 não existe; há só [Mn] (maiúsculas) e [Nn] (dígitos)")
                .arg(piece);
        case Code::TagInsideTag:
            return Tr::tr(
                       "uma etiqueta dentro de outra em %1 (posição %2); feche cada uma com ] "
                       "antes da próxima")
                .arg(piece)
                .arg(f.at);
        case Code::UnclosedTag:
            return Tr::tr("a etiqueta %1 não se fecha com ]").arg(piece);
        case Code::StrayBracket:
            return Tr::tr("um ] sem etiqueta na posição %1").arg(f.at);
        case Code::TextAfterTags:
            return Tr::tr(
                       "'%1' depois das etiquetas (posição %2): o tamanho vem antes delas, "
                       "e depois só etiquetas")
                .arg(piece)
                .arg(f.at);
        case Code::CountMissing:
            return Tr::tr("a etiqueta %1 não tem contagem; escreva, por exemplo, [M1]").arg(piece);
        case Code::NotACount:
            return Tr::tr(
                       "a etiqueta %1 tem algo além de dígitos depois da letra; uma contagem "
                       "por etiqueta, como [M1][N1]")
                .arg(piece);
        case Code::RepeatedTag:
            return Tr::tr("a etiqueta %1 repete uma anterior; cada uma vai uma vez só").arg(piece);
        case Code::CountTooLarge:
            return Tr::tr("a etiqueta %1 pede mais caracteres do que o tamanho, %2")
                .arg(piece)
                .arg(f.limit);
        case Code::CountsTooLarge:
            return Tr::tr("as etiquetas %1 pedem juntas mais caracteres do que o tamanho, %2")
                .arg(piece)
                .arg(f.limit);
    }
    return {};
}

Text8 wellFormedPicture(const QString& option, const QString& picture) {
    // The 20-character limit counts UTF-16 units before encoding; text outside Windows-1252 is
    // refused here, so fromUnicode below only sees characters it can encode.
    if (picture.size() > 20 || !cp1252::representable(picture)) {
        throw UsageError(Tr::tr("a opção %1 aceita no máximo 20 caracteres Windows-1252, não %2")
                             .arg(option, QString::fromStdString(quoted(picture)))
                             .toStdString());
    }
    std::string p = cp1252::fromUnicode(picture);
    // Only a fault is inspected; on success the encoded bytes are returned, not the parse result.
    const auto parsed = service::parsePicture(p);
    if (const auto* f = std::get_if<service::PictureFault>(&parsed)) {
        // The frame "option quoted-picture: sentence" is untranslated; only the fault sentence
        // follows the run's language.
        throw UsageError(
            QStringLiteral("%1 %2: %3")
                .arg(option, QString::fromStdString(quoted(picture)), pictureFaultText(*f))
                .toStdString());
    }
    return p;
}

// Rule codes are checked before status, so a verdict carrying a rule code always reports that
// rule's key whatever its status.
QString refusedRule(const service::Verdict& v, std::string_view password) {
    // The rules beyond the picture's travel as "ERRO" with the rule beside.
    switch (v.rule) {
        case service::RuleCode::LongRun:
            return QStringLiteral("repeat");
        case service::RuleCode::LongSequence:
            return QStringLiteral("sequence");
        case service::RuleCode::Common:
            return QStringLiteral("common");
        case service::RuleCode::TooSimilar:
            return QStringLiteral("different");
        case service::RuleCode::RecentlyUsed:
            return QStringLiteral("recent");
        case service::RuleCode::TooSoon:
            return QStringLiteral("too-soon");
        default:
            break;
    }
    switch (v.status) {
        case service::VerdictStatus::TooShort:
            return QStringLiteral("length");
        case service::VerdictStatus::Composition: {
            // The capitals test is rerun on the password with the verdict's own demands: capitals
            // unmet gives "capitals", else "digits", so with both unmet capitals is reported.
            // Example: one capital and one digit asked, password "abc", gives "capitals".
            const service::PictureDemands d{v.upperCase, v.digits, v.minLength};
            return service::capitalsRule(d, password) != service::RuleCode::Met
                       ? QStringLiteral("capitals")
                       : QStringLiteral("digits");
        }
        case service::VerdictStatus::Repeated:
            return QStringLiteral("history");
        case service::VerdictStatus::Accepted:
        case service::VerdictStatus::Undecided:
            break;
    }
    return {};
}

QString verdictSentence(const service::Verdict& v, const QString& rule, bool control) {
    // A non-empty refusalMessage wins, so verdicts refused by a rule code never reach the status
    // switch; rule only matters for a composition refusal.
    if (const QString why = refusalMessage(v); !why.isEmpty()) {
        return Tr::tr("Senha recusada: %1.").arg(why);
    }
    switch (v.status) {
        case service::VerdictStatus::Accepted:
            // control false means the password was accepted without any rule being checked, and
            // the sentence says so.
            return control ? Tr::tr("Senha aceita pela política.")
                           : Tr::tr(
                                 "Senha aceita: o controle de senha está desligado para este "
                                 "operador, nenhuma regra se aplica.");
        case service::VerdictStatus::TooShort:
            return Tr::tr("Senha recusada: tem menos que o mínimo de %1 caracteres.")
                .arg(v.minLength);
        case service::VerdictStatus::Composition:
            return rule == QLatin1String("capitals")
                       ? Tr::tr(
                             "Senha recusada: pede pelo menos %1 letra(s) maiúscula(s), de A "
                             "a Z.")
                             .arg(v.upperCase)
                       : Tr::tr("Senha recusada: pede pelo menos %1 dígito(s).").arg(v.digits);
        case service::VerdictStatus::Repeated:
            // depth is a double; shown prints a whole depth such as 5.0 as "5".
            return Tr::tr("Senha recusada: é igual a uma das %1 últimas senhas do operador.")
                .arg(shown(v.depth));
        case service::VerdictStatus::Undecided:
            break;
    }
    // Reached for Undecided and for any status outside the switch.
    return Tr::tr("Sem veredito: a política não pôde ser lida.");
}

// Stable English keys for the "controlReason" line; an out-of-range value gives an empty string.
const char* controlReasonKey(ControlReason reason) noexcept {
    switch (reason) {
        case ControlReason::On:
            return "on";
        case ControlReason::NoPolicy:
            return "no-policy";
        case ControlReason::PolicyOff:
            return "policy-off";
        case ControlReason::NoMainGroup:
            return "no-main-group";
        case ControlReason::GroupOff:
            return "main-group-off";
        case ControlReason::PolicyOnly:
            return "by-main-group";
    }
    return "";
}

QList<PolicyLine> explainPolicy(const service::Policy& policy, bool operatorNamed,
                                const std::optional<std::string>& mainGroup) {
    // The first matching test wins. Example: a present policy flagged "S" with operatorNamed false
    // is PolicyOnly, and mainGroup is never looked at; with an operator named and no main group it
    // is NoMainGroup.
    ControlReason reason = ControlReason::On;
    if (!policy.present) {
        reason = ControlReason::NoPolicy;
    } else if (policy.controlFlag != "S") {
        reason = ControlReason::PolicyOff;
    } else if (!operatorNamed) {
        reason = ControlReason::PolicyOnly;
    } else if (!mainGroup) {
        reason = ControlReason::NoMainGroup;
    } else if (*mainGroup != "S") {
        reason = ControlReason::GroupOff;
    }
    QString controlText;
    switch (reason) {
        case ControlReason::On:
            controlText = Tr::tr(
                "Controle de senha ligado: a política e o grupo principal do "
                "operador o ligam.");
            break;
        case ControlReason::NoPolicy:
            controlText = Tr::tr(
                "Controle de senha desligado: o banco não tem a política "
                "(crie-a com policy set).");
            break;
        case ControlReason::PolicyOff:
            controlText =
                Tr::tr("Controle de senha desligado: a política o desliga (--control N).");
            break;
        case ControlReason::NoMainGroup:
            controlText = Tr::tr(
                "Controle de senha desligado para este operador: ele não tem "
                "grupo principal.");
            break;
        case ControlReason::GroupOff:
            controlText = Tr::tr(
                "Controle de senha desligado para este operador: o grupo "
                "principal dele não liga o controle.");
            break;
        case ControlReason::PolicyOnly:
            controlText = Tr::tr(
                "Controle de senha ligado pela política para os operadores cujo "
                "grupo principal o liga; desligado para os demais e para quem "
                "não tem grupo principal.");
            break;
    }
    // PolicyOnly counts as on, so explaining the policy alone still lists the new-password rules.
    const bool on = reason == ControlReason::On || reason == ControlReason::PolicyOnly;
    // These two lines come first in every result; the controlReason line carries its key as value
    // and an empty sentence.
    QList<PolicyLine> lines{
        {QStringLiteral("control"), on, controlText},
        {QStringLiteral("controlReason"), QString::fromLatin1(controlReasonKey(reason)), {}},
    };
    // With no policy row nothing else applies, so only the two control lines are returned.
    if (!policy.present) return lines;

    if (on) {
        try {
            // readPicture throws ConversionError when the stored picture's count cannot be read;
            // that one "picture" line, carrying the raw picture, then takes the place of the three
            // demand lines.
            const service::PictureDemands d = service::readPicture(policy.picture);
            lines << PolicyLine{QStringLiteral("minLength"), d.minLength,
                                d.minLength > 0
                                    ? Tr::tr("Tamanho mínimo: %1 caracteres.").arg(d.minLength)
                                    : Tr::tr("Tamanho mínimo: nenhum.")}
                  << PolicyLine{QStringLiteral("capitals"), d.upperCase,
                                d.upperCase > 0
                                    ? Tr::tr("Letras maiúsculas, de A a Z: pelo menos %1.")
                                          .arg(d.upperCase)
                                    : Tr::tr("Letras maiúsculas: nenhuma exigida.")}
                  << PolicyLine{QStringLiteral("digits"), d.digits,
                                d.digits > 0 ? Tr::tr("Dígitos: pelo menos %1.").arg(d.digits)
                                             : Tr::tr("Dígitos: nenhum exigido.")};
        } catch (const service::ConversionError&) {
            lines << PolicyLine{QStringLiteral("picture"), text8(policy.picture),
                                Tr::tr("O formato gravado, %1, tem uma contagem que não se lê: "
                                       "toda senha nova é recusada até corrigi-lo.")
                                    .arg(text8(policy.picture))};
        }
        // A depth of 0 or less gives a null value and the "no history" sentence.
        lines << PolicyLine{
            QStringLiteral("depth"), policy.depth > 0 ? count(policy.depth) : QVariant(),
            policy.depth > 0 ? Tr::tr("Histórico: não pode repetir nenhuma das %1 últimas senhas.")
                                   .arg(shown(policy.depth))
                             : Tr::tr("Histórico: nenhum, senhas antigas podem voltar.")};
        // The ruleLines lines follow the history line, inside the control-on branch only.
        lines << ruleLines(policy.rules);
    } else {
        // With control off, one "rules" line valued false stands in for every new-password rule
        // line.
        lines << PolicyLine{QStringLiteral("rules"), false,
                            Tr::tr("Regras da nova senha (tamanho, maiúsculas, dígitos, "
                                   "histórico): nenhuma se aplica.")};
    }
    // The password's life holds whatever the control of a new one.
    const auto positive = [](const std::optional<double>& d) { return d && *d > 0; };
    // positive treats an absent or non-positive value as off: null value and the "never" sentence.
    // Example: errorLimit 3.0 gives value 3 as qint64 and "3" in the sentence.
    lines
        << PolicyLine{QStringLiteral("attempts"),
                      positive(policy.errorLimit) ? count(*policy.errorLimit) : QVariant(),
                      positive(policy.errorLimit)
                          ? Tr::tr("Bloqueio depois de %1 tentativas erradas.")
                                .arg(shown(*policy.errorLimit))
                          : Tr::tr("Nunca bloqueia por tentativas erradas.")}
        << PolicyLine{QStringLiteral("expiryDays"),
                      positive(policy.expiryDays) ? count(*policy.expiryDays) : QVariant(),
                      positive(policy.expiryDays)
                          ? Tr::tr("A senha vale %1 dias.").arg(shown(*policy.expiryDays))
                          : Tr::tr("A senha nunca vence.")}
        << PolicyLine{QStringLiteral("warningDays"),
                      positive(policy.warningDays) ? count(*policy.warningDays) : QVariant(),
                      positive(policy.warningDays)
                          ? Tr::tr("Aviso %1 dias antes de vencer.").arg(shown(*policy.warningDays))
                          : Tr::tr("Sem aviso antes de vencer.")}
        << PolicyLine{QStringLiteral("idleMinutes"),
                      positive(policy.idleMinutes) ? count(*policy.idleMinutes) : QVariant(),
                      positive(policy.idleMinutes)
                          ? Tr::tr("O formulário fecha depois de %1 minutos sem uso.")
                                .arg(shown(*policy.idleMinutes))
                          : Tr::tr("O formulário nunca fecha sozinho.")};
    return lines;
}

}  // namespace cs::cli
