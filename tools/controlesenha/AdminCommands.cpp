/*
 * Implements the operator, group and branch subcommands of the administration tool, along with the
 * admin:: readers that check group numbers, names, branch codes and S/N flags. Each cmd* entry
 * takes the verb from the first positional argument and hands off to a handler. The handler checks
 * operands and required options, opens a Store, makes one service call with the administrator as
 * actor, and reports through showDone, show or showRecord. Input errors and refusals leave by
 * throwing UsageError, so a handler returns kOk, or kRefused for a password outside the picture in
 * operator add.
 */
#include "tools/controlesenha/AdminCommands.h"

#include <QJsonObject>
#include <stdexcept>

#include "host/Consiste.h"
#include "service/Operations.h"
#include "service/TemporaryPassword.h"
#include "store/Cp1252.h"
#include "tools/controlesenha/Output.h"

// The commands on operators, groups and branches: each reads its values,
// makes one call of the service and shows its result; a refusal is one line.
namespace cs::cli {
namespace {

// Every Tr::tr call in this file goes through the members this macro gives the struct, so
// sentences and headings follow the run's language.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Operators)
};

// Store text is eight-bit, code page 1252; it is converted here before it goes into any sentence,
// row or JSON value.
QString text(const std::string& eightBitText) {
    return cp1252::toUnicode(eightBitText);
}

// Because this is [[noreturn]], callers such as controlFlag, cmdOperator and cmdGroup may end with
// a call to it and no return statement.
[[noreturn]] void usage(const QString& line) {
    throw UsageError(line.toStdString());
}

// Control means the C0 range below 0x20, DEL 0x7f and the C1 range 0x80 to 0x9f. A tab (0x09) or
// U+0085 makes the text refused, while U+00A0 passes.
bool hasControl(const QString& t) {
    return std::ranges::any_of(t, [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
    });
}

// A refusal leaves as its one line, with the status of an input error.
void refuseIf(const service::AdminOutcome& o) {
    // The text comes from admin::refusalText, which has a sentence for each refusing result and an
    // empty text for Done and Unchanged.
    if (o.refused()) usage(admin::refusalText(o));
}

// Throws "falta <what>" when positional has no entry at index at. Index 0 holds the verb (see
// verbOf), so the first operand is at index 1.
QString optionalCode(const Args& a, qsizetype at, const QString& what) {
    if (a.positional.size() <= at) usage(Tr::tr("falta %1").arg(what));
    return a.positional.at(at);
}

// count includes the verb. For "operator show X", positional is [show, X] and count is 2, so a
// third word is refused. Only the first surplus word is echoed.
void expectOperands(const Args& a, qsizetype count) {
    if (a.positional.size() > count) {
        usage(Tr::tr("argumento a mais: %1").arg(echoed(a.positional.at(count))));
    }
}

// An absent number becomes an invalid QVariant instead of 0, so a missing count stays distinct
// from a real zero.
QVariant optionalNumber(const std::optional<std::int32_t>& n) {
    return n ? QVariant(*n) : QVariant();
}

// Converts the store's day count to a QDateTime. An absent date stays an invalid QVariant, like
// optionalNumber.
QVariant momentOf(const std::optional<datetime::DayCount>& d) {
    return d ? QVariant(datetime::toQDateTime(*d)) : QVariant();
}

// The state: words at a terminal, its key for scripts.
QVariant stateValue(const Context& ctx, service::PasswordState state) {
    // Only table output gets the translated label. Every other mode gets the fixed key from
    // service::stateText, which is also the word stateNamed matches for --state.
    return ctx.output == OutputMode::Table ? admin::stateLabel(state)
                                           : QString::fromLatin1(service::stateText(state));
}

// A list: one text for people, an array for scripts.
QStringList branchList(const std::vector<std::string>& branches) {
    // Each branch stays its own list entry after conversion. Nothing is joined here.
    QStringList parts;
    for (const std::string& b : branches) parts << text(b);
    return parts;
}

// The values the commands and the import read (admin:: below).
constexpr qsizetype kBranchWidth = static_cast<qsizetype>(service::kBranchWidth);

// Checks run in order: the parse, then the range 1..2147483647, then the trimmed comparison, which
// refuses surrounding whitespace even if the parse tolerated it. Examples: "0" fails the lower
// bound, "2147483648" the upper bound, " 7" the trim check.
qint32 readGroupId(const QString& t) {
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 1 || n > 2147483647 || t.trimmed() != t) {
        usage(Tr::tr("o grupo é um número inteiro de 1 a 2147483647, não %1").arg(echoed(t)));
    }
    return static_cast<qint32>(n);
}

// Checks run in order: all blank, then control characters, then width, then the eight-bit
// conversion. Width counts UTF-16 units of the Unicode text, before conversion. Spaces inside or
// around a name are kept; only a name that is entirely blank is refused.
QByteArray readName(const QString& t, qsizetype width) {
    if (t.trimmed().isEmpty()) usage(Tr::tr("o nome está vazio"));
    if (hasControl(t)) usage(Tr::tr("o nome tem caracteres de controle"));
    if (t.size() > width) {
        usage(Tr::tr("o nome passa de %1 caracteres").arg(width));
    }
    const std::string b = eightBit(t, "the name");
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

// Rejects empty codes, codes longer than kBranchWidth, and codes with any character at or below 32
// (space and C0 controls), DEL or C1 controls, quotes, '|' or ';'. "SP 01" is refused at its
// space. The message echoes the whole code, not the offending character.
QByteArray readBranchCode(const QString& t) {
    if (t.isEmpty()) usage(Tr::tr("o código da filial está vazio"));
    if (t.size() > kBranchWidth) {
        usage(Tr::tr("o código da filial %1 passa de %2 caracteres")
                  .arg(echoed(t))
                  .arg(kBranchWidth));
    }
    for (const QChar c : t) {
        if (c.unicode() <= 32 || hasControl(QString(c)) || c == u'\'' || c == u'"' || c == u'|' ||
            c == u';') {
            usage(Tr::tr("o código da filial %1 não pode ter espaços, aspas, '|' ou ';'")
                      .arg(echoed(t)));
        }
    }
    const std::string b = eightBit(t, "the branch code");
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

// ---- operator ----

int operatorAdd(Context& ctx) {
    const Args& a = ctx.args;
    // Every operand and option check comes before the Store is opened, so a usage error never
    // opens a connection.
    const std::string code = operatorCode(optionalCode(a, 1, Tr::tr("o código do operador")));
    expectOperands(a, 2);
    if (!a.options.contains(QStringLiteral("--name"))) usage(Tr::tr("falta --name NOME"));
    if (!a.options.contains(QStringLiteral("--group"))) usage(Tr::tr("falta --group GRUPO"));
    service::OperatorEntry entry;
    entry.code = code;
    entry.name = admin::name(a.option(QStringLiteral("--name")), service::kOperatorNameWidth);
    entry.group = admin::groupId(a.option(QStringLiteral("--group")));
    // Repeated --branch values are dropped while keeping the order first seen: "01, 02, 01"
    // becomes [01, 02].
    for (const QString& b : a.values(QStringLiteral("--branch"))) {
        const std::string branch = admin::branchCode(b);
        if (std::ranges::find(entry.branches, branch) == entry.branches.end()) {
            entry.branches.push_back(branch);
        }
    }
    const bool generate = a.options.contains(QStringLiteral("--generate"));
    host::Secret password;
    // A typed password is read before the Store opens. A generated one has to wait for the Store,
    // because madePassword takes it.
    if (!generate) {
        password = readPassword(ctx.io, Asked::New);
        // A retype is asked for only when a terminal is attached. Piped input supplies the
        // password once.
        if (ctx.io.terminal != nullptr &&
            readPassword(ctx.io, Asked::Retyped).str() != password.str()) {
            usage(Tr::tr("as duas senhas diferem; nada foi gravado"));
        }
    }
    Store s(ctx.settings, false);
    if (generate) password = madePassword(s);
    const service::AdminOutcome o =
        service::addOperator(s.rdm, entry, password.str(),
                             {generate, a.options.contains(QStringLiteral("--new-branch"))},
                             service::Actor::administrator());
    // This refusal alone is written to the error stream and returned as kRefused instead of being
    // thrown, so its exit status differs from an input error's. Every other refusal goes through
    // refuseIf.
    if (o.result == service::AdminResult::OutsidePicture) {
        ctx.io.err << "controlesenha: " << admin::refusalText(o) << '\n';
        return kRefused;
    }
    refuseIf(o);
    QJsonObject json{{QStringLiteral("operator"), text(code)}, {QStringLiteral("added"), true}};
    QString sentence =
        Tr::tr("Operador %1 incluído; deve trocar a senha no primeiro acesso.").arg(text(code));
    // With --generate, the temporary password is put into both the sentence and the JSON, since
    // this output is where it is shown.
    if (generate) {
        json.insert(QStringLiteral("password"), text(password.str()));
        sentence = Tr::tr(
                       "Operador %1 incluído. Senha provisória: %2 (deve ser trocada no "
                       "primeiro acesso).")
                       .arg(text(code), text(password.str()));
    }
    showDone(ctx, sentence, json);
    ctx.io.out.flush();
    return kOk;
}

// Made at each call: the headings are in the run's language.
QList<Column> listColumns() {
    return {
        {QStringLiteral("operator"), Tr::tr("Operador")},
        {QStringLiteral("name"), Tr::tr("Nome")},
        {QStringLiteral("group"), Tr::tr("Grupo")},
        {QStringLiteral("branches"), Tr::tr("Filiais")},
        {QStringLiteral("state"), Tr::tr("Situação")},
        {QStringLiteral("daysLeft"), Tr::tr("Dias restantes")},
        {QStringLiteral("attemptsLeft"), Tr::tr("Tentativas restantes")},
        {QStringLiteral("lastChange"), Tr::tr("Última troca")},
    };
}

// Values must stay in the same order as listColumns. operatorShow relies on index 2 being the
// group column.
Row rowOf(const Context& ctx, const service::OperatorSummary& o) {
    return {text(o.code),
            text(o.name),
            o.mainGroup ? QVariant(*o.mainGroup) : QVariant(),
            branchList(o.branches),
            stateValue(ctx, o.situation.state),
            optionalNumber(o.situation.daysLeft),
            optionalNumber(o.situation.attemptsLeft),
            momentOf(o.lastChange)};
}

// Matching is exact and case-sensitive against stateText keys, over all six states. The accepted
// words in operatorList's message are written out by hand and must match these keys.
std::optional<service::PasswordState> stateNamed(const QString& name) {
    using service::PasswordState;
    for (const PasswordState s :
         {PasswordState::Disabled, PasswordState::Blocked, PasswordState::MustChange,
          PasswordState::Expired, PasswordState::Expiring, PasswordState::Valid}) {
        if (name == QLatin1String(service::stateText(s))) return s;
    }
    return std::nullopt;
}

// All operators are fetched and then filtered here; the three filters combine with AND. --group
// compares only the main group, so an operator who is merely a member of that group, or has no
// main group, is left out.
int operatorList(Context& ctx) {
    const Args& a = ctx.args;
    expectOperands(a, 1);
    std::optional<std::int32_t> group;
    std::optional<std::string> branch;
    std::optional<service::PasswordState> state;
    if (a.options.contains(QStringLiteral("--group"))) {
        group = admin::groupId(a.option(QStringLiteral("--group")));
    }
    if (a.options.contains(QStringLiteral("--branch"))) {
        branch = admin::branchCode(a.option(QStringLiteral("--branch")));
    }
    if (a.options.contains(QStringLiteral("--state"))) {
        state = stateNamed(a.option(QStringLiteral("--state")));
        if (!state) {
            usage(Tr::tr("--state aceita valid, expiring, expired, blocked, must-change ou "
                         "disabled, não %1")
                      .arg(echoed(a.option(QStringLiteral("--state")))));
        }
    }
    Store s(ctx.settings, false);
    Listing listing{listColumns(), {}};
    // Filtering happens after the fetch, and the listing keeps the service's order.
    for (const service::OperatorSummary& o :
         service::operators(s.rdm, service::Actor::administrator())) {
        if (group && o.mainGroup != group) continue;
        if (branch && std::ranges::find(o.branches, *branch) == o.branches.end()) continue;
        if (state && o.situation.state != *state) continue;
        listing.rows << rowOf(ctx, o);
    }
    show(ctx, listing);
    return kOk;
}

// A missing operator is reported as an input error with noOperator's text.
int operatorShow(Context& ctx) {
    const std::string code =
        operatorCode(optionalCode(ctx.args, 1, Tr::tr("o código do operador")));
    expectOperands(ctx.args, 2);
    Store s(ctx.settings, false);
    const std::optional<service::OperatorDetails> d =
        service::operatorDetails(s.rdm, code, service::Actor::administrator());
    if (!d) throw UsageError(noOperator(code));
    QStringList groups;
    for (const service::Membership& m : d->groups) {
        // A group without a stored name shows only its number; otherwise it shows "number name",
        // and the main group gets a "(principal)" suffix.
        const QString g = m.name.empty() ? QString::number(m.group)
                                         : QStringLiteral("%1 %2").arg(m.group).arg(text(m.name));
        groups << (m.main ? Tr::tr("%1 (principal)").arg(g) : g);
    }
    QList<Column> columns = listColumns();
    // Column 2 is swapped for the full membership list, so show lists every group where list shows
    // only the main one.
    columns[2] = {QStringLiteral("groups"), Tr::tr("Grupos")};
    Row row = rowOf(ctx, d->summary);
    row[2] = groups.join(QStringLiteral(", "));
    showRecord(ctx, columns, row);
    return kOk;
}

// Unchanged is not a refusal here. It is reported as the operator already having that name, with
// changed set to false in the JSON.
int operatorRename(Context& ctx) {
    const Args& a = ctx.args;
    const std::string code = operatorCode(optionalCode(a, 1, Tr::tr("o código do operador")));
    expectOperands(a, 2);
    if (!a.options.contains(QStringLiteral("--name"))) usage(Tr::tr("falta --name NOME"));
    const std::string name =
        admin::name(a.option(QStringLiteral("--name")), service::kOperatorNameWidth);
    Store s(ctx.settings, false);
    const service::AdminOutcome o =
        service::renameOperator(s.rdm, code, name, service::Actor::administrator());
    refuseIf(o);
    const bool changed = o.result == service::AdminResult::Done;
    showDone(ctx,
             changed ? Tr::tr("Operador %1 agora se chama %2.").arg(text(code), text(name))
                     : Tr::tr("O operador %1 já se chamava %2.").arg(text(code), text(name)),
             {{QStringLiteral("operator"), text(code)},
              {QStringLiteral("name"), text(name)},
              {QStringLiteral("changed"), changed}});
    return kOk;
}

// Serves both disable (true) and enable (false). The JSON key is "disabled" or "enabled", always
// true, and changed tells whether the store was altered.
int operatorDisable(Context& ctx, bool disable) {
    const std::string code =
        operatorCode(optionalCode(ctx.args, 1, Tr::tr("o código do operador")));
    expectOperands(ctx.args, 2);
    Store s(ctx.settings, false);
    const service::AdminOutcome o =
        service::setOperatorDisabled(s.rdm, code, disable, service::Actor::administrator());
    refuseIf(o);
    const bool changed = o.result == service::AdminResult::Done;
    QString sentence;
    if (disable) {
        sentence = changed ? Tr::tr("Operador %1 desativado.")
                           : Tr::tr("O operador %1 já estava desativado.");
    } else {
        sentence =
            changed ? Tr::tr("Operador %1 reativado.") : Tr::tr("O operador %1 já estava ativo.");
    }
    showDone(ctx, sentence.arg(text(code)),
             {{QStringLiteral("operator"), text(code)},
              {QString::fromLatin1(disable ? "disabled" : "enabled"), true},
              {QStringLiteral("changed"), changed}});
    return kOk;
}

// Without --yes the command stops before opening the Store, and the message says what removal
// deletes and what it keeps.
int operatorRemove(Context& ctx) {
    const std::string code =
        operatorCode(optionalCode(ctx.args, 1, Tr::tr("o código do operador")));
    expectOperands(ctx.args, 2);
    if (!ctx.args.options.contains(QStringLiteral("--yes"))) {
        usage(Tr::tr("remover o operador %1 apaga seus grupos e filiais (o histórico e os "
                     "eventos ficam); confirme com --yes")
                  .arg(text(code)));
    }
    Store s(ctx.settings, false);
    refuseIf(service::removeOperator(s.rdm, code, service::Actor::administrator()));
    showDone(ctx,
             Tr::tr("Operador %1 removido; seu histórico e seus eventos foram mantidos.")
                 .arg(text(code)),
             {{QStringLiteral("operator"), text(code)}, {QStringLiteral("removed"), true}});
    return kOk;
}

// ---- group ----

int groupAdd(Context& ctx) {
    const Args& a = ctx.args;
    const std::int32_t id = admin::groupId(optionalCode(a, 1, Tr::tr("o número do grupo")));
    expectOperands(a, 2);
    if (!a.options.contains(QStringLiteral("--name"))) usage(Tr::tr("falta --name NOME"));
    if (!a.options.contains(QStringLiteral("--control"))) usage(Tr::tr("falta --control S|N"));
    service::GroupInfo g;
    g.id = id;
    g.name = admin::name(a.option(QStringLiteral("--name")), service::kGroupNameWidth);
    g.control = admin::controlFlag(a.option(QStringLiteral("--control")));
    Store s(ctx.settings, false);
    refuseIf(service::addGroup(s.rdm, g, service::Actor::administrator()));
    showDone(ctx,
             Tr::tr("Grupo %1 (%2) incluído, controle de senha %3.")
                 .arg(id)
                 .arg(text(g.name), g.control ? Tr::tr("ligado") : Tr::tr("desligado")),
             {{QStringLiteral("group"), id},
              {QStringLiteral("name"), text(g.name)},
              {QStringLiteral("control"), g.control ? QStringLiteral("S") : QStringLiteral("N")},
              {QStringLiteral("added"), true}});
    return kOk;
}

// No operands are accepted after the verb. The last column is each group's operator count as the
// service reports it.
int groupList(Context& ctx) {
    expectOperands(ctx.args, 1);
    Store s(ctx.settings, false);
    Listing listing{{{QStringLiteral("group"), Tr::tr("Grupo")},
                     {QStringLiteral("name"), Tr::tr("Nome")},
                     {QStringLiteral("control"), Tr::tr("Controle de senha")},
                     {QStringLiteral("operators"), Tr::tr("Operadores")}},
                    {}};
    for (const service::GroupInfo& g : service::groups(s.rdm)) {
        listing.rows << Row{g.id, text(g.name),
                            g.control ? QStringLiteral("S") : QStringLiteral("N"), g.operators};
    }
    show(ctx, listing);
    return kOk;
}

// Like rename, an outcome other than Done that passes refuseIf is reported as the group already
// having that control setting.
int groupSet(Context& ctx) {
    const Args& a = ctx.args;
    const std::int32_t id = admin::groupId(optionalCode(a, 1, Tr::tr("o número do grupo")));
    expectOperands(a, 2);
    if (!a.options.contains(QStringLiteral("--control"))) usage(Tr::tr("falta --control S|N"));
    const bool control = admin::controlFlag(a.option(QStringLiteral("--control")));
    Store s(ctx.settings, false);
    const service::AdminOutcome o =
        service::setGroupControl(s.rdm, id, control, service::Actor::administrator());
    refuseIf(o);
    const bool changed = o.result == service::AdminResult::Done;
    const QString onOff = control ? Tr::tr("ligado") : Tr::tr("desligado");
    showDone(ctx,
             changed
                 ? Tr::tr("Grupo %1: controle de senha %2.").arg(id).arg(onOff)
                 : Tr::tr("O grupo %1 já estava com o controle de senha %2.").arg(id).arg(onOff),
             {{QStringLiteral("group"), id},
              {QStringLiteral("control"), control ? QStringLiteral("S") : QStringLiteral("N")},
              {QStringLiteral("changed"), changed}});
    return kOk;
}

// Returns the first positional without checking it against verbs; the caller compares it and calls
// unknownVerb. The verbs list is used only to build the message when the verb is missing.
QString verbOf(const Args& a, const char* const* verbs, std::size_t count, const char* command) {
    if (a.positional.isEmpty()) {
        QStringList names;
        for (std::size_t i = 0; i < count; ++i) names << QLatin1String(verbs[i]);
        usage(Tr::tr("%1 precisa de uma ação: %2").arg(QLatin1String(command), names.join(u", ")));
    }
    return a.positional.front();
}

[[noreturn]] void unknownVerb(const QString& verb, const char* command) {
    usage(Tr::tr("ação desconhecida %1 para %2").arg(echoed(verb), QLatin1String(command)));
}

}  // namespace

namespace admin {

// These admin:: wrappers expose the anonymous-namespace readers, so their refusals are the same
// UsageError texts.
std::int32_t groupId(const QString& t) {
    return readGroupId(t);
}

// QByteArray::toStdString keeps the eight-bit bytes as they are. The width was already checked on
// the Unicode text.
std::string name(const QString& t, std::size_t width) {
    return readName(t, static_cast<qsizetype>(width)).toStdString();
}

std::string branchCode(const QString& t) {
    return readBranchCode(t).toStdString();
}

// Case-insensitive, so "s" and "n" are accepted. Any other text throws, which is why the function
// needs no final return.
bool controlFlag(const QString& t) {
    if (t.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) return false;
    usage(Tr::tr("--control aceita S ou N, não %1").arg(echoed(t)));
}

// The subject is echoed in every sentence that names it.
QString refusalText(const service::AdminOutcome& o) {
    const QString subject = echoed(text(o.subject));
    switch (o.result) {
        case service::AdminResult::Done:
        case service::AdminResult::Unchanged:
            return {};
        case service::AdminResult::NoOperator:
            return Tr::tr("não existe o operador %1").arg(subject);
        case service::AdminResult::OperatorExists:
            return Tr::tr("o operador %1 já existe; nada foi gravado").arg(subject);
        case service::AdminResult::NoGroup:
            return Tr::tr("não existe o grupo %1; inclua-o com 'controlesenha group add'")
                .arg(subject);
        case service::AdminResult::GroupExists:
            return Tr::tr("o grupo %1 já existe; nada foi gravado").arg(subject);
        case service::AdminResult::UnknownBranch:
            return Tr::tr(
                       "nenhum operador tem a filial %1; confira o código ou inclua-a com "
                       "--new-branch")
                .arg(subject);
        case service::AdminResult::CodeRepeated:
            return Tr::tr("o operador %1 aparece mais de uma vez").arg(subject);
        // A TooShort verdict gets the minimum-length sentence. Every other status under
        // OutsidePicture is described by its required upper-case and digit counts.
        case service::AdminResult::OutsidePicture:
            if (o.verdict.status == service::VerdictStatus::TooShort) {
                return Tr::tr(
                           "a senha não atende à máscara (no mínimo %1 caracteres); nada foi "
                           "gravado")
                    .arg(o.verdict.minLength);
            }
            return Tr::tr(
                       "a senha não atende à máscara (no mínimo %1 maiúscula(s) e %2 "
                       "dígito(s)); nada foi gravado")
                .arg(o.verdict.upperCase)
                .arg(o.verdict.digits);
        case service::AdminResult::EmptyPassword:
            return Tr::tr("uma senha vazia nunca é gravada; nada foi gravado");
        case service::AdminResult::Untypable:
            return Tr::tr(
                       "a senha tem um caractere que nenhum terminal digita, na posição %1; "
                       "nada foi gravado")
                .arg(o.untypableAt);
    }
    // Reached only by a result outside the listed cases, which gives an empty text.
    return {};
}

// Valid falls through to the final return, which also covers any value outside the listed cases.
QString stateLabel(service::PasswordState state) {
    switch (state) {
        case service::PasswordState::Disabled:
            return Tr::tr("desativado");
        case service::PasswordState::Blocked:
            return Tr::tr("bloqueada");
        case service::PasswordState::MustChange:
            return Tr::tr("troca obrigatória");
        case service::PasswordState::Expired:
            return Tr::tr("expirada");
        case service::PasswordState::Expiring:
            return Tr::tr("expirando");
        case service::PasswordState::Valid:
            break;
    }
    return Tr::tr("válida");
}

}  // namespace admin

// enable and disable share operatorDisable, told apart by its flag. Any other verb throws in
// unknownVerb, so control never reaches the end of the function.
int cmdOperator(Context& ctx) {
    static constexpr const char* kVerbs[] = {"add",     "list",   "show",  "rename",
                                             "disable", "enable", "remove"};
    const QString verb = verbOf(ctx.args, kVerbs, std::size(kVerbs), "operator");
    if (verb == u"add") return operatorAdd(ctx);
    if (verb == u"list") return operatorList(ctx);
    if (verb == u"show") return operatorShow(ctx);
    if (verb == u"rename") return operatorRename(ctx);
    if (verb == u"disable") return operatorDisable(ctx, true);
    if (verb == u"enable") return operatorDisable(ctx, false);
    if (verb == u"remove") return operatorRemove(ctx);
    unknownVerb(verb, "operator");
}

int cmdGroup(Context& ctx) {
    static constexpr const char* kVerbs[] = {"add", "list", "set"};
    const QString verb = verbOf(ctx.args, kVerbs, std::size(kVerbs), "group");
    if (verb == u"add") return groupAdd(ctx);
    if (verb == u"list") return groupList(ctx);
    if (verb == u"set") return groupSet(ctx);
    unknownVerb(verb, "group");
}

// The verb is checked before the operands, so "branch foo" reports an unknown action rather than a
// missing operand.
int cmdBranch(Context& ctx) {
    static constexpr const char* kVerbs[] = {"grant", "revoke"};
    const Args& a = ctx.args;
    const QString verb = verbOf(a, kVerbs, std::size(kVerbs), "branch");
    const bool grant = verb == u"grant";
    if (!grant && verb != u"revoke") unknownVerb(verb, "branch");
    const std::string code = operatorCode(optionalCode(a, 1, Tr::tr("o código do operador")));
    const std::string branch = admin::branchCode(optionalCode(a, 2, Tr::tr("a filial")));
    expectOperands(a, 3);
    Store s(ctx.settings, false);
    const service::Actor actor = service::Actor::administrator();
    // --new-branch is passed only to grantBranch; revoke takes no such option and ignores it.
    const service::AdminOutcome o =
        grant ? service::grantBranch(s.rdm, code, branch,
                                     a.options.contains(QStringLiteral("--new-branch")), actor)
              : service::revokeBranch(s.rdm, code, branch, actor);
    refuseIf(o);
    const bool changed = o.result == service::AdminResult::Done;
    QString sentence;
    if (grant) {
        sentence = changed ? Tr::tr("O operador %1 agora tem a filial %2.")
                           : Tr::tr("O operador %1 já tinha a filial %2.");
    } else {
        sentence = changed ? Tr::tr("O operador %1 não tem mais a filial %2.")
                           : Tr::tr("O operador %1 não tinha a filial %2.");
    }
    showDone(ctx, sentence.arg(text(code), text(branch)),
             {{QStringLiteral("operator"), text(code)},
              {QStringLiteral("branch"), text(branch)},
              {QString::fromLatin1(grant ? "granted" : "revoked"), true},
              {QStringLiteral("changed"), changed}});
    return kOk;
}

}  // namespace cs::cli
