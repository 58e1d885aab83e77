/*
 * Handles the `policy words` subcommand and holds the helpers other policy commands call: parsing
 * the common-password switch and the numeric rule limits, the explanation lines of those limits,
 * and the refusal sentence for each rule code. policyRulesCommand hands control to wordsCommand
 * only when the first positional argument is "words". wordsCommand checks the verb and the word,
 * opens a Store, asks the service to list, add or remove, and reports through show or showDone.
 * Every bad input throws UsageError with a translated message quoting what was typed, and
 * wordsCommand throws before it opens any Store. Words reach the store as Windows-1252 bytes and
 * come back through cp1252 decoding.
 */
#include <QJsonArray>
#include <algorithm>

#include "service/Blocklist.h"
#include "service/Operations.h"
#include "service/RuleSettings.h"
#include "store/Cp1252.h"
#include "tools/controlesenha/Commands.h"

// The policy's rules beyond its row: the common-password check, the words
// the administrator refuses, and the messages of their refusals.
namespace cs::cli {
namespace {

// Holder of Tr::tr, through which every message people read in this file is translated.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Policy)
};

// True when any UTF-16 unit is a C0 control (below 0x20) or DEL (0x7f); characters from 0x80 up
// pass here and are left to the Windows-1252 check.
bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A refused word as the store keeps it: blanks at either end dropped, 1 to
// 60 Windows-1252 characters without a control character.
QString refusedWord(const QString& typed) {
    // Trimming comes first, so "  caixa  " is stored as "caixa" and the 60 limit counts the
    // trimmed word; input that is only blanks trims to empty and is refused.
    const QString word = typed.trimmed();
    const bool fits =
        !word.isEmpty() && word.size() <= 60 && !hasControl(word) && cp1252::representable(word);
    if (!fits) {
        const QString text =
            Tr::tr("a palavra deve ter de 1 a 60 caracteres Windows-1252, sem controles, não %1");
        // The message quotes the text as typed, blanks included, not the trimmed word.
        throw UsageError(text.arg(QString::fromStdString(quoted(typed))).toStdString());
    }
    return word;
}

// Positional 0 is "words" (the route policyRulesCommand takes), 1 the verb, 2 the word.
int wordsCommand(Context& ctx) {
    const QStringList& p = ctx.args.positional;
    // A bare `policy words` lists.
    const QString verb = p.value(1, QStringLiteral("list"));
    const bool adding = verb == QLatin1String("add");
    if (!adding && verb != QLatin1String("remove") && verb != QLatin1String("list")) {
        throw UsageError(Tr::tr("comando de palavras desconhecido %1; use add, remove ou list")
                             .arg(QString::fromStdString(quoted(verb)))
                             .toStdString());
    }
    if (verb == QLatin1String("list")) {
        if (p.size() > 2)
            throw UsageError(Tr::tr("policy words list não leva mais nada").toStdString());
        // Listing needs no further argument; the extra-argument check comes before the store is
        // opened.
        Store s(ctx.settings, false);
        Listing listing{{{QStringLiteral("word"), Tr::tr("Palavra")}}, {}};
        // One single-column row per stored word, decoded from Windows-1252 for display.
        for (const std::string& w : service::readRefusedWords(s.rdm)) {
            listing.rows.append(Row{cp1252::toUnicode(w)});
        }
        show(ctx, listing);
        return kOk;
    }
    // Add and remove take exactly one word; a word with spaces must arrive as one argument.
    if (p.size() != 3) {
        throw UsageError(Tr::tr("policy words %1 leva uma palavra").arg(verb).toStdString());
    }
    // Checked and encoded before the Store opens, so a malformed word never reaches the service.
    const std::string word = cp1252::fromUnicode(refusedWord(p.at(2)));
    Store s(ctx.settings, false);
    // changed is false when add finds the word already listed or remove finds it absent; both
    // cases still end in kOk.
    const bool changed =
        adding ? service::addRefusedWord(s.rdm, word, service::Actor::administrator())
               : service::removeRefusedWord(s.rdm, word, service::Actor::administrator());
    // Sentence and JSON show the word as service::loweredWord returns it, not as typed.
    const QString shown = cp1252::toUnicode(service::loweredWord(word));
    const QString sentence = adding ? (changed ? Tr::tr("Palavra %1 incluída.")
                                               : Tr::tr("A palavra %1 já estava na lista."))
                                    : (changed ? Tr::tr("Palavra %1 retirada.")
                                               : Tr::tr("A palavra %1 não estava na lista."));
    // "changed" lets scripts tell a no-op from a real change without reading the sentence.
    showDone(ctx, sentence.arg(shown),
             {{QStringLiteral("word"), shown}, {QStringLiteral("changed"), changed}});
    return kOk;
}

}  // namespace

// Returns false and leaves change untouched when --blocklist is absent, so the caller knows
// whether it was given; only the exact values "on" and "off" pass.
bool commonCheckOption(const Args& a, service::PolicyChange& change) {
    const QString name = QStringLiteral("--blocklist");
    if (!a.options.contains(name)) return false;
    const QString v = a.option(name);
    if (v != QLatin1String("on") && v != QLatin1String("off")) {
        throw UsageError(Tr::tr("--blocklist leva on ou off, não %1")
                             .arg(QString::fromStdString(quoted(v)))
                             .toStdString());
    }
    change.commonCheck = v == QLatin1String("on");
    return true;
}

namespace {

// A limit of `policy set`: 0 clears it, else a whole number within bounds.
std::optional<std::int32_t> limitOption(const Args& a, const QString& name, std::int32_t least,
                                        std::int32_t most) {
    // An absent option yields nullopt, and ruleLimitOptions assigns that nullopt to its field.
    if (!a.options.contains(name)) return std::nullopt;
    bool ok = false;
    const int n = a.option(name).toInt(&ok);
    // The range check is skipped for 0: with least 1, "--max-repeat 0" returns 0 and clears the
    // limit, while a non-number fails toInt and throws.
    if (!ok || (n != 0 && (n < least || n > most))) {
        throw UsageError(Tr::tr("%1 leva 0 (sem limite) ou um número inteiro de %2 a %3, não %4")
                             .arg(name)
                             .arg(least)
                             .arg(most)
                             .arg(QString::fromStdString(quoted(a.option(name))))
                             .toStdString());
    }
    return n;
}

}  // namespace

// The five limits are parsed in this order; the first bad one throws after the earlier fields of
// change are already assigned.
void ruleLimitOptions(const Args& a, service::PolicyChange& change) {
    change.longestRun = limitOption(a, QStringLiteral("--max-repeat"), 1, service::kMostRun);
    change.longestSequence = limitOption(a, QStringLiteral("--max-sequence"),
                                         service::kLeastSequence, service::kMostSequence);
    change.leastDifferent =
        limitOption(a, QStringLiteral("--min-different"), 1, service::kMostDifferent);
    change.historyDays =
        limitOption(a, QStringLiteral("--history-days"), 1, service::kMostHistoryDays);
    change.minimumAgeHours =
        limitOption(a, QStringLiteral("--min-age-hours"), 1, service::kMostAgeHours);
}

// Three lines with stable keys; an unset rule gives a null value, so JSON shows null and the
// sentence says no rule applies.
QList<PolicyLine> ruleLines(const service::RuleSettings& rules) {
    const auto figure = [](const std::optional<std::int32_t>& n) {
        return n ? QVariant(*n) : QVariant();
    };
    return {
        {QStringLiteral("minDifferent"), figure(rules.leastDifferent),
         rules.leastDifferent
             ? Tr::tr("Diferença da senha atual: pelo menos %1 caractere(s) que ela não tem "
                      "(na troca pelo formulário e por change).")
                   .arg(*rules.leastDifferent)
             : Tr::tr("Diferença da senha atual: nenhuma exigida além de não repeti-la.")},
        {QStringLiteral("historyDays"), figure(rules.historyDays),
         rules.historyDays
             ? Tr::tr("Histórico por tempo: uma senha usada nos últimos %1 dia(s) não volta.")
                   .arg(*rules.historyDays)
             : Tr::tr("Histórico por tempo: nenhum.")},
        {QStringLiteral("minAgeHours"), figure(rules.minimumAgeHours),
         rules.minimumAgeHours
             ? Tr::tr("Idade mínima: o operador só troca de novo %1 hora(s) depois da última "
                      "troca (o reset do administrador não espera).")
                   .arg(*rules.minimumAgeHours)
             : Tr::tr("Idade mínima: nenhuma, a senha pode ser trocada a qualquer momento.")},
    };
}

// Returns false for anything but "words" so the caller can try its other subcommands; status is
// written only when true is returned.
bool policyRulesCommand(Context& ctx, int& status) {
    if (ctx.args.positional.value(0) != QLatin1String("words")) return false;
    status = wordsCommand(ctx);
    return true;
}

// Only these six rule codes yield a sentence; any other code yields an empty string, which
// verdictSentence takes as its cue to describe the verdict's status instead.
QString refusalMessage(const service::Verdict& verdict) {
    switch (verdict.rule) {
        case service::RuleCode::LongRun:
            return Tr::tr("a senha tem mais de %1 caracteres iguais seguidos").arg(verdict.limit);
        case service::RuleCode::LongSequence:
            return Tr::tr("a senha tem uma sequência (como 1234 ou abcd) de mais de %1 caracteres")
                .arg(verdict.limit);
        case service::RuleCode::Common:
            return Tr::tr(
                "a senha é comum demais ou contém o código, o nome do operador ou uma palavra "
                "proibida");
        case service::RuleCode::TooSimilar:
            return Tr::tr("a senha nova deve ter pelo menos %1 caractere(s) que a atual não tem")
                .arg(verdict.limit);
        case service::RuleCode::RecentlyUsed:
            return Tr::tr("a senha foi usada nos últimos %1 dia(s)").arg(verdict.limit);
        case service::RuleCode::TooSoon:
            return Tr::tr(
                       "a senha foi trocada há pouco; o operador pode trocá-la de novo em %1 "
                       "hora(s)")
                .arg(verdict.limit);
        default:
            return {};
    }
}

}  // namespace cs::cli
