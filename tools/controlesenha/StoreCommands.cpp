/*
 * Runs the commands that act on the store as a whole. init creates or migrates the schema and
 * binds the store to a single site key. policy shows, explains or changes the password policy.
 * encoding shows or switches the password encoding and times one argon2id encoding. digests counts
 * the stored values under each scheme, and param-file writes a one-record parameter file without
 * touching the store. Bad arguments throw UsageError. Output is a human record or listing in
 * OutputMode::Table, otherwise JSON or a packet; schemeJson, choiceJson and schemeWords are shared
 * so encoding and digests describe a scheme in the same way.
 */
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "host/Criptografa.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/PasswordState.h"
#include "service/RuleSettings.h"
#include "store/Cp1252.h"
#include "store/RecordSet.h"
#include "store/Schema.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/DemoData.h"
#include "tools/controlesenha/PolicyWords.h"
#include "tools/controlesenha/Text.h"

// The commands on the store as a whole: its creation and site key, its
// policy, its password encoding, and the terminal's parameter file.
namespace cs::cli {

using namespace Qt::StringLiterals;

namespace {

// Gives this file's messages their Tr::tr, through CS_TOOL_TEXTS.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

// A whole number from 0 to 999, the only values the policy's counts take;
// zeroMeans says what 0 turns off.
double countOption(const Args& a, const QString& name, const QString& zeroMeans) {
    bool ok = false;
    // Read as a double because the policy's counts are stored as doubles.
    const double d = a.option(name).toDouble(&ok);
    // The option must be whole and finite: "12" gives 12.0, while "12.5" (fails the floor test),
    // "1e3" (1000 > 999) and "-1" throw.
    if (!ok || !std::isfinite(d) || d < 0 || d > 999 || d != std::floor(d)) {
        throw UsageError(Tr::tr("a opção %1 aceita um número inteiro de 0 a 999 (0: %2), não %3")
                             .arg(name, zeroMeans, inQuotes(a.option(name))));
    }
    return d;
}

// Sets only the PolicyChange fields whose options were given; every other field stays unset and is
// left unchanged by changePolicy.
void cmdPolicySet(Context& ctx, Store& s) {
    const Args& a = ctx.args;
    service::PolicyChange change;
    if (a.options.contains(QStringLiteral("--control"))) {
        const QString c = a.option(QStringLiteral("--control"));
        // Case matters here: only an exact "S" or "N" is accepted.
        if (c != QLatin1String("S") && c != QLatin1String("N")) {
            throw UsageError(Tr::tr("--control aceita S ou N, não %1").arg(inQuotes(c)));
        }
        change.controlFlag = c.toStdString();
    }
    if (a.options.contains(QStringLiteral("--picture"))) {
        // Uses the same picture check that param-file applies to its own --picture.
        change.picture =
            wellFormedPicture(QStringLiteral("--picture"), a.option(QStringLiteral("--picture")));
    }
    if (a.options.contains(QStringLiteral("--depth"))) {
        change.depth = countOption(a, QStringLiteral("--depth"), Tr::tr("sem conferir repetição"));
    }
    if (a.options.contains(QStringLiteral("--errors"))) {
        change.errorLimit = countOption(a, QStringLiteral("--errors"), Tr::tr("nunca bloqueia"));
    }
    if (a.options.contains(QStringLiteral("--expiry-days"))) {
        change.expiryDays = countOption(a, QStringLiteral("--expiry-days"), Tr::tr("nunca vence"));
    }
    if (a.options.contains(QStringLiteral("--warn-days"))) {
        change.warningDays = countOption(a, QStringLiteral("--warn-days"), Tr::tr("sem aviso"));
    }
    if (a.options.contains(QStringLiteral("--idle-minutes"))) {
        change.idleMinutes =
            countOption(a, QStringLiteral("--idle-minutes"), Tr::tr("nunca fecha"));
    }
    if (a.options.contains(QStringLiteral("--web-digest"))) {
        const QString w = a.option(QStringLiteral("--web-digest"));
        // An unknown name leaves webDigest empty, and that empty result is what triggers the error
        // below.
        change.webDigest = service::webDigestFrom(w.toStdString());
        if (!change.webDigest) {
            throw UsageError(
                Tr::tr("--web-digest aceita md5, argon2id ou none, não %1").arg(inQuotes(w)));
        }
    }
    // These two fill the remaining fields (--blocklist, the repeat, sequence and age limits). They
    // must run before the empty test so that a change made only through them still counts.
    commonCheckOption(a, change);
    ruleLimitOptions(a, change);
    if (change.empty()) {
        throw UsageError(
            Tr::tr("policy set precisa de --control, --picture, --depth, --errors, "
                   "--expiry-days, --warn-days, --idle-minutes, --web-digest, --blocklist, "
                   "--max-repeat, --max-sequence, --min-different, --history-days ou "
                   "--min-age-hours"));
    }
    // cmdPolicy shows the policy right after this call, so the caller sees the result of the
    // change.
    service::changePolicy(s.rdm, change, service::Actor::administrator());
}

QJsonObject schemeJson(const std::optional<host::EncodingScheme>& costed) {
    // With no costed scheme the store writes hmac, which has no version or cost to report.
    if (!costed) return {{QStringLiteral("scheme"), QStringLiteral("hmac")}};
    // The costs are widened to qint64 so that each one becomes a JSON integer.
    return {{QStringLiteral("scheme"), QStringLiteral("argon2id")},
            {QStringLiteral("version"), costed->version},
            {QStringLiteral("memoryKiB"), static_cast<qint64>(costed->cost.memoryKiB)},
            {QStringLiteral("time"), static_cast<qint64>(costed->cost.time)},
            {QStringLiteral("parallelism"), static_cast<qint64>(costed->cost.parallelism)}};
}

std::optional<host::EncodingScheme> currentScheme(const service::EncodingChoice& choice) {
    // An empty cost means the current scheme is hmac, so nullopt is returned and schemeJson
    // renders it as hmac.
    const std::optional<host::Argon2Cost> cost = choice.currentCost();
    if (!cost) return std::nullopt;
    return host::EncodingScheme{choice.current, *cost};
}

QJsonObject choiceJson(const service::EncodingChoice& choice) {
    QJsonArray known;
    // Lists every costed scheme the choice knows, so the output can show all the encodings stored
    // values may be under.
    for (const host::EncodingScheme& e : choice.schemes) known.append(schemeJson(e));
    return {{QStringLiteral("current"), schemeJson(currentScheme(choice))},
            {QStringLiteral("known"), known},
            {QStringLiteral("webDigest"), QString::fromLatin1(service::webDigestText(choice.web))}};
}

// This terminal's key is not the store's: what to do about it.
QString foreignKey(const QString& keyFile) {
    // Shared by the verify path and the record path in cmdInit, so both refusals give the same
    // advice.
    return Tr::tr(
               "a chave do site deste terminal não pertence a este banco: copie site.key de "
               "um dos terminais dele para %1 (modo 0600)")
        .arg(keyFile);
}

// A scheme as people read it: "argon2id v2 (32768 KiB, 2 passagens)".
QString schemeWords(const QJsonObject& o) {
    // A scheme other than argon2id is shown by its name alone, such as hmac or a name from
    // digestReport.
    if (o.value(u"scheme"_s).toString() != QLatin1String("argon2id")) {
        return o.value(u"scheme"_s).toString();
    }
    // Shows only version, memory and time passes; parallelism is left out of the words.
    return Tr::tr("argon2id v%1 (%2 KiB, %3 passagens)")
        .arg(o.value(u"version"_s).toInteger())
        .arg(o.value(u"memoryKiB"_s).toInteger())
        .arg(o.value(u"time"_s).toInteger());
}

// The encoding's JSON for scripts; a record for people.
void showEncoding(const Context& ctx, const QJsonObject& o) {
    // JSON output prints the object as it stands; only Table mode builds the record below.
    if (ctx.output != OutputMode::Table) {
        print(ctx.io.out, o);
        return;
    }
    QStringList known;
    for (const QJsonValue& k : o.value(u"known"_s).toArray()) known << schemeWords(k.toObject());
    QList<Column> columns{{u"current"_s, Tr::tr("Codificação atual")},
                          {u"known"_s, Tr::tr("Codificações com custo no banco")},
                          {u"webDigest"_s, Tr::tr("Resumo para a web")}};
    // With no known costed scheme the cell is a null QVariant rather than an empty string.
    Row row{schemeWords(o.value(u"current"_s).toObject()),
            known.isEmpty() ? QVariant() : QVariant(known.join(u", "_s)),
            o.value(u"webDigest"_s).toString()};
    // changed and millisecondsPerEncoding appear only in the result of encoding set, so show gets
    // the three base columns. Each extra column is appended together with its value so that
    // columns and row stay aligned.
    if (o.contains(u"changed"_s)) {
        columns << Column{u"changed"_s, Tr::tr("Mudou")};
        row << o.value(u"changed"_s).toBool();
    }
    if (o.contains(u"millisecondsPerEncoding"_s)) {
        columns << Column{u"millisecondsPerEncoding"_s, Tr::tr("Milissegundos por codificação")};
        row << o.value(u"millisecondsPerEncoding"_s).toInteger();
    }
    showRecord(ctx, columns, row);
}

// A whole number within bounds, for the cost options (the type's name
// unqualified: the translation tool takes a qualified one for a class).
using Cost = std::uint32_t;
// An absent option returns the fallback without a range check. A present one must lie within
// lowest and highest: for example, --time 0 against a lowest of 1 throws.
Cost costOption(const Args& a, const QString& name, std::uint32_t fallback, std::uint32_t lowest,
                std::uint32_t highest) {
    if (!a.options.contains(name)) return fallback;
    bool ok = false;
    const qulonglong n = a.option(name).toULongLong(&ok);
    if (!ok || n < lowest || n > highest) {
        throw UsageError(Tr::tr("a opção %1 aceita um número inteiro de %2 a %3, não %4")
                             .arg(name)
                             .arg(lowest)
                             .arg(highest)
                             .arg(inQuotes(a.option(name))));
    }
    // This narrowing cast cannot lose a value, because n has already been bounded by highest,
    // which is itself a uint32.
    return static_cast<std::uint32_t>(n);
}
}  // namespace

// Creates the store or brings one made by an earlier schema up to date, and
// ties it to a site key: the first init records the key's fingerprint; a
// store that has one is only ever used with that key, and never gets a new one.
int cmdInit(Context& ctx) {
    const bool demo = ctx.args.options.contains(QStringLiteral("--demo"));
    const QString keyFile = ctx.settings.siteKeyFile();
    // Unlike the other commands here, init opens the Store with true.
    Store s(ctx.settings, true);
    store::Connection& c = s.rdm.adcControleSenha;
    const QString address = c.address();
    // had is read before migrateSchema runs, and together with migrated it decides whether the
    // report says created, updated or present.
    const bool had = store::hasSchema(c);
    const bool migrated = store::migrateSchema(c);
    // A store made now refuses common passwords; one made earlier keeps its
    // rules until the administrator turns the check on.
    if (!had) service::startWithCommonCheck(s.rdm);
    bool keyCreated = false;
    // A store with a recorded fingerprint has its key checked here; the else branch handles a
    // store that has none yet.
    if (service::storedFingerprint(s.rdm)) {
        // A missing key file is reported before verifySiteKey runs, with the store's address and
        // where to copy the key.
        if (!QFileInfo::exists(keyFile)) {
            throw UsageError(Tr::tr("o banco %1 já tem uma chave do site e este terminal não tem "
                                    "nenhuma: copie site.key de um dos terminais dele para %2 "
                                    "(modo 0600)")
                                 .arg(address, keyFile));
        }
        try {
            service::verifySiteKey(s.rdm);
        } catch (const service::ForeignSiteKey&) {
            throw UsageError(foreignKey(keyFile));
        }
    } else {
        // Passwords already stored were encoded under some terminal's key: a
        // new one would make every one of them wrong.
        if (!QFileInfo::exists(keyFile) && service::operatorTotal(s.rdm) > 0) {
            throw UsageError(Tr::tr("o banco %1 tem operadores mas nenhuma impressão digital da "
                                    "chave do site: copie site.key de um dos terminais dele para "
                                    "%2 (modo 0600) e rode init de novo")
                                 .arg(address, keyFile));
        }
        // A key file that is already present is kept, and keyCreated stays false; either way its
        // fingerprint is recorded next.
        keyCreated = host::SiteKey::createIfMissing(keyFile);
        try {
            // Recording can also meet a foreign key, and that case is turned into the same usage
            // error.
            service::recordFingerprint(s.rdm);
        } catch (const service::ForeignSiteKey&) {
            throw UsageError(foreignKey(keyFile));
        }
    }
    // The schema value is created when there was no schema, updated when one existed and was
    // migrated, and present otherwise.
    QJsonObject result{
        {QStringLiteral("store"), c.address()},
        {QStringLiteral("schema"), !had       ? QStringLiteral("created")
                                   : migrated ? QStringLiteral("updated")
                                              : QStringLiteral("present")},
        {QStringLiteral("siteKey"),
         keyCreated ? QStringLiteral("created") : QStringLiteral("present")},
    };
    QString sentence = !had       ? Tr::tr("Banco %1 criado.").arg(c.address())
                       : migrated ? Tr::tr("Banco %1 atualizado.").arg(c.address())
                                  : Tr::tr("Banco %1 já estava em dia.").arg(c.address());
    sentence += u'\n' + (keyCreated ? Tr::tr("Chave do site criada em %1 (guarde uma cópia).")
                                    : Tr::tr("Chave do site presente em %1."))
                            .arg(keyFile);
    if (demo) {
        // A false result means the demo data was already there, which the report shows as present.
        const bool added = addDemoData(s.rdm);
        result.insert(QStringLiteral("demo"),
                      added ? QStringLiteral("added") : QStringLiteral("present"));
        sentence += u'\n' + (added ? Tr::tr("Dados de demonstração acrescentados.")
                                   : Tr::tr("Dados de demonstração já presentes."));
    }
    // The same outcome is given both as a sentence and as JSON; showDone receives both.
    showDone(ctx, sentence, result);
    return kOk;
}

namespace {

// policy explain [CODE]: what the policy asks of the operator, in words.
int cmdPolicyExplain(Context& ctx) {
    const Args& a = ctx.args;
    // Position 0 holds "explain", so two positionals mean an operator code was given and three or
    // more are refused.
    if (a.positional.size() > 2) {
        throw UsageError(Tr::tr("policy explain aceita no máximo um código de operador"));
    }
    const bool named = a.positional.size() == 2;
    const std::string code = named ? operatorCode(a.positional.at(1)) : std::string();
    Store s(ctx.settings, false);
    std::optional<std::string> mainGroup;
    if (named) {
        // The operator must exist before its main group's control is read.
        requireOperator(s, code);
        mainGroup = service::mainGroupControl(s.rdm, code);
    }
    // mainGroup stays empty when no operator is named.
    const QList<PolicyLine> lines = explainPolicy(service::readPolicy(s.rdm), named, mainGroup);
    if (ctx.output == OutputMode::Table) {
        if (named) ctx.io.out << Tr::tr("Operador %1:").arg(cp1252::toUnicode(code)) << '\n';
        for (const PolicyLine& l : lines) {
            // Lines with no text are skipped in the table but still add their key and value to the
            // JSON below.
            if (!l.text.isEmpty()) ctx.io.out << l.text << '\n';
        }
        return kOk;
    }
    QJsonObject o;
    if (named) o.insert(QStringLiteral("operator"), cp1252::toUnicode(code));
    QJsonArray texts;
    for (const PolicyLine& l : lines) {
        // Every line adds its key and value to the object, while the text array collects only the
        // lines that have words.
        o.insert(l.key, jsonValue(l.value));
        if (!l.text.isEmpty()) texts.append(l.text);
    }
    o.insert(QStringLiteral("text"), texts);
    print(ctx.io.out, o);
    return kOk;
}

// The policy for people and named JSON; the packet for --packet and pipes.
void showPolicy(Context& ctx, Store& s) {
    // Read before the output mode is looked at, although only the Script and Packet modes use it.
    const Variant::Packet packet = service::policyPacket(s.rdm);
    if (ctx.output == OutputMode::Script || ctx.output == OutputMode::Packet) {
        printPacket(ctx.io.out, packet);
        return;
    }
    const service::Policy p = service::readPolicy(s.rdm);
    // A store with no policy row gives advice in words and a null policy in JSON.
    if (!p.present) {
        showDone(ctx, Tr::tr("O banco não tem política de senhas; crie-a com policy set."),
                 QJsonObject{{QStringLiteral("policy"), QJsonValue::Null}});
        return;
    }
    // A whole value becomes an integer, so 30.0 shows as 30 while 2.5 stays a double; an unset
    // value becomes a null QVariant.
    const auto number = [](const std::optional<double>& d) -> QVariant {
        if (!d) return {};
        return std::floor(*d) == *d ? QVariant::fromValue(static_cast<qint64>(*d)) : QVariant(*d);
    };
    const QList<Column> columns{
        {QStringLiteral("control"), Tr::tr("Controle de senha")},
        {QStringLiteral("picture"), Tr::tr("Formato da senha")},
        {QStringLiteral("depth"), Tr::tr("Senhas no histórico")},
        {QStringLiteral("attempts"), Tr::tr("Tentativas até o bloqueio")},
        {QStringLiteral("expiryDays"), Tr::tr("Validade (dias)")},
        {QStringLiteral("warningDays"), Tr::tr("Aviso (dias antes)")},
        {QStringLiteral("idleMinutes"), Tr::tr("Minutos sem uso até fechar")},
    };
    // Converted from Windows-1252 and trimmed; a blank picture becomes a null cell.
    const QString picture = cp1252::toUnicode(p.picture).trimmed();
    // The control column is true only for "S"; any other flag shows as false.
    showRecord(ctx, columns,
               Row{p.controlFlag == "S", picture.isEmpty() ? QVariant() : QVariant(picture),
                   number(p.depth), number(p.errorLimit), number(p.expiryDays),
                   number(p.warningDays), number(p.idleMinutes)});
}

}  // namespace

int cmdPolicy(Context& ctx) {
    // The rules subcommands are tried first. When policyRulesCommand takes the command, its status
    // is returned and nothing below runs.
    if (int status = kOk; policyRulesCommand(ctx, status)) return status;
    const QString verb = ctx.args.positional.value(0);
    if (verb == QLatin1String("explain")) return cmdPolicyExplain(ctx);
    // No verb shows the policy, "set" changes it first, and any other word throws.
    if (!verb.isEmpty() && verb != QLatin1String("set")) {
        throw UsageError(Tr::tr("comando de policy desconhecido %1").arg(inQuotes(verb)));
    }
    // Extra words after the verb are refused, quoting the whole command line.
    if (ctx.args.positional.size() > 1) {
        throw UsageError(Tr::tr("comando de policy desconhecido %1")
                             .arg(inQuotes(ctx.args.positional.join(u' '))));
    }
    Store s(ctx.settings, false);
    // Both plain policy and policy set end by showing the policy as it now stands.
    if (!verb.isEmpty()) cmdPolicySet(ctx, s);
    showPolicy(ctx, s);
    return kOk;
}

// The store's password encoding: which one it writes now, and every costed
// one its values may be under.
int cmdEncoding(Context& ctx) {
    const Args& a = ctx.args;
    // With no positional, the verb defaults to show.
    const QString verb = a.positional.value(0, QStringLiteral("show"));
    if (verb == QLatin1String("show")) {
        if (a.positional.size() > 1 || !a.options.isEmpty()) {
            throw UsageError(Tr::tr("encoding show não aceita mais nada"));
        }
        Store s(ctx.settings, false);
        showEncoding(ctx, choiceJson(service::readEncodingChoice(s.rdm)));
        return kOk;
    }
    if (verb != QLatin1String("set")) {
        throw UsageError(
            Tr::tr("comando de encoding desconhecido %1; use show ou set").arg(inQuotes(verb)));
    }
    // Exactly two positionals are required: the verb and the scheme name.
    if (a.positional.size() != 2) {
        throw UsageError(Tr::tr("encoding set aceita argon2id ou hmac"));
    }
    const QString scheme = a.positional.at(1);
    std::optional<host::Argon2Cost> cost;
    if (scheme == QLatin1String("argon2id")) {
        // --memory and --time fall back to kDefaultArgon2Cost and are bounded by the service
        // limits; parallelism always takes the default.
        cost = host::Argon2Cost{
            costOption(a, QStringLiteral("--memory"), host::kDefaultArgon2Cost.memoryKiB,
                       service::kMinMemoryKiB, service::kMaxMemoryKiB),
            costOption(a, QStringLiteral("--time"), host::kDefaultArgon2Cost.time, 1,
                       service::kMaxTime),
            host::kDefaultArgon2Cost.parallelism};
    } else if (scheme == QLatin1String("hmac")) {
        // hmac has no cost, so any option at all is refused.
        if (!a.options.isEmpty()) throw UsageError(Tr::tr("encoding set hmac não aceita custo"));
    } else {
        throw UsageError(
            Tr::tr("encoding set aceita argon2id ou hmac, não %1").arg(inQuotes(scheme)));
    }
    Store s(ctx.settings, false);
    // cost is empty for hmac, which is how setEncoding learns which scheme to use.
    const service::EncodingSet set =
        service::setEncoding(s.rdm, cost, service::Actor::administrator());
    // The choice is read from s.rdm after setEncoding, so the JSON reflects the change just made.
    QJsonObject result = choiceJson(*s.rdm.encodingChoice());
    result.insert(QStringLiteral("changed"), set.changed);
    if (cost) {
        // What one encoding costs on this machine, the figure to tune by.
        QElapsedTimer timer;
        timer.start();
        (void)s.rdm.criptografa().CriptoPlus("controlesenha");
        result.insert(QStringLiteral("millisecondsPerEncoding"), timer.elapsed());
    }
    showEncoding(ctx, result);
    return kOk;
}

// How many operators and history rows are under each scheme and cost, and
// how many web digests of each kind the store holds.
int cmdDigests(Context& ctx) {
    if (!ctx.args.positional.isEmpty()) throw UsageError(Tr::tr("digests não aceita argumento"));
    Store s(ctx.settings, false);
    const service::DigestReport r = service::digestReport(s.rdm);
    // A costed row reuses schemeJson and then adds its count; an uncosted row gives only its
    // scheme name.
    const auto counts = [](const std::vector<service::SchemeCount>& rows) {
        QJsonArray out;
        for (const service::SchemeCount& c : rows) {
            QJsonObject o =
                c.costed
                    ? schemeJson(c.costed)
                    : QJsonObject{{QStringLiteral("scheme"), QString::fromStdString(c.scheme)}};
            o.insert(QStringLiteral("count"), c.count);
            out.append(o);
        }
        return out;
    };
    if (ctx.output == OutputMode::Table) {
        // Counts only, never a value.
        Listing listing{{{u"where"_s, Tr::tr("Onde")},
                         {u"scheme"_s, Tr::tr("Codificação")},
                         {u"count"_s, Tr::tr("Quantos")}},
                        {}};
        // Adds one row for each scheme and cost, labelled with where those values are stored.
        const auto add = [&](const QString& where, const std::vector<service::SchemeCount>& rows) {
            for (const service::SchemeCount& c : rows) {
                listing.rows << Row{
                    where,
                    c.costed ? schemeWords(schemeJson(c.costed)) : QString::fromStdString(c.scheme),
                    QVariant::fromValue(static_cast<qint64>(c.count))};
            }
        };
        add(Tr::tr("operadores"), r.operators);
        add(Tr::tr("histórico"), r.history);
        const QString web = Tr::tr("resumo para a web");
        // The three web-digest rows are always added, even when a count is zero.
        listing.rows << Row{web, u"md5"_s, QVariant::fromValue(static_cast<qint64>(r.md5))}
                     << Row{web, u"argon2id"_s,
                            QVariant::fromValue(static_cast<qint64>(r.argon2id))}
                     << Row{web, Tr::tr("nenhum"),
                            QVariant::fromValue(static_cast<qint64>(r.withoutWebDigest))};
        // The current encoding is printed as a line above the listing.
        ctx.io.out << Tr::tr("Codificação atual: %1; resumo para a web: %2.")
                          .arg(schemeWords(schemeJson(currentScheme(r.choice))),
                               QString::fromLatin1(service::webDigestText(r.choice.web)))
                   << '\n';
        show(ctx, listing);
        return kOk;
    }
    // The JSON form carries the same counts, nested by where they are stored and by kind.
    print(ctx.io.out, QJsonObject{{QStringLiteral("encoding"), choiceJson(r.choice)},
                                  {QStringLiteral("operators"), counts(r.operators)},
                                  {QStringLiteral("history"), counts(r.history)},
                                  {QStringLiteral("webDigests"),
                                   QJsonObject{{QStringLiteral("md5"), r.md5},
                                               {QStringLiteral("argon2id"), r.argon2id},
                                               {QStringLiteral("none"), r.withoutWebDigest}}}});
    return kOk;
}

int cmdParamFile(Context& ctx) {
    const Args& a = ctx.args;
    // Branch and schema are both required, while --out and --picture are optional.
    if (!a.options.contains(QStringLiteral("--branch")) ||
        !a.options.contains(QStringLiteral("--schema"))) {
        throw UsageError(Tr::tr("param-file precisa de --branch e --schema"));
    }
    const QString out = a.option(QStringLiteral("--out"), QStringLiteral("PARAMETROSQEL.CDS"));
    // The terminal's own picture is read as the store's is: set as well formed.
    if (a.options.contains(QStringLiteral("--picture"))) {
        (void)wellFormedPicture(QStringLiteral("--picture"), a.option(QStringLiteral("--picture")));
    }
    store::RecordSet rs;
    // Three string fields, each 20 wide, which matches the length limit checked below.
    rs.createDataSet({{QStringLiteral("CDFILIAL"), store::FieldType::String, 20},
                      {QStringLiteral("IDESQUEMA"), store::FieldType::String, 20},
                      {QStringLiteral("CDPICTSENHA"), store::FieldType::String, 20}});
    rs.append();
    const QString values[] = {a.option(QStringLiteral("--branch")),
                              a.option(QStringLiteral("--schema")),
                              a.option(QStringLiteral("--picture"))};
    const char16_t* names[] = {u"CDFILIAL", u"IDESQUEMA", u"CDPICTSENHA"};
    for (int i = 0; i < 3; ++i) {
        // Each value must fit 20 characters and be expressible in Windows-1252. A refusal throws
        // before anything is saved, since the file is written only after the loop.
        if (values[i].size() > 20 || !cp1252::representable(values[i])) {
            throw UsageError(
                Tr::tr("os valores do arquivo de parâmetros têm no máximo 20 caracteres "
                       "Windows-1252"));
        }
        // Stored as its 8-bit Windows-1252 bytes.
        rs.setField(names[i], Variant(cp1252::fromUnicode(values[i])));
    }
    // The record is posted before the set is saved to the file.
    rs.post();
    rs.saveToFile(out);
    // The absolute path is reported, so a relative --out shows where the file actually went.
    const QString file = QFileInfo(out).absoluteFilePath();
    showDone(ctx, Tr::tr("Arquivo de parâmetros gravado em %1.").arg(file),
             QJsonObject{{QStringLiteral("file"), file}});
    return kOk;
}

}  // namespace cs::cli
