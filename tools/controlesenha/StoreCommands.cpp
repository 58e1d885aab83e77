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

// The commands on the store as a whole: its creation and site key, its
// policy, its password encoding, and the terminal's parameter file.
namespace cs::cli {
namespace {

// A whole number from 0 to 999, the only values the policy's counts take.
double countOption(const Args& a, const QString& name, const char* zeroMeans) {
    bool ok = false;
    const double d = a.option(name).toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < 0 || d > 999 || d != std::floor(d)) {
        throw UsageError(name.toStdString() + " takes a whole number from 0 to 999 (0: " +
                         zeroMeans + "), not " + quoted(a.option(name)));
    }
    return d;
}

void cmdPolicySet(Context& ctx, Store& s) {
    const Args& a = ctx.args;
    service::PolicyChange change;
    if (a.options.contains(QStringLiteral("--control"))) {
        const QString c = a.option(QStringLiteral("--control"));
        if (c != QLatin1String("S") && c != QLatin1String("N")) {
            throw UsageError("--control takes S or N, not " + quoted(c));
        }
        change.controlFlag = c.toStdString();
    }
    if (a.options.contains(QStringLiteral("--picture"))) {
        const QString p = a.option(QStringLiteral("--picture"));
        if (p.size() > 20 || !cp1252::representable(p)) {
            throw UsageError("--picture takes at most 20 Windows-1252 characters, not " +
                             quoted(p));
        }
        change.picture = cp1252::fromUnicode(p);
    }
    if (a.options.contains(QStringLiteral("--depth"))) {
        change.depth = countOption(a, QStringLiteral("--depth"), "no repetition check");
    }
    if (a.options.contains(QStringLiteral("--errors"))) {
        change.errorLimit = countOption(a, QStringLiteral("--errors"), "never block");
    }
    if (a.options.contains(QStringLiteral("--expiry-days"))) {
        change.expiryDays = countOption(a, QStringLiteral("--expiry-days"), "never expire");
    }
    if (a.options.contains(QStringLiteral("--warn-days"))) {
        change.warningDays = countOption(a, QStringLiteral("--warn-days"), "no warning");
    }
    if (a.options.contains(QStringLiteral("--idle-minutes"))) {
        change.idleMinutes = countOption(a, QStringLiteral("--idle-minutes"), "never close");
    }
    if (a.options.contains(QStringLiteral("--web-digest"))) {
        const QString w = a.option(QStringLiteral("--web-digest"));
        change.webDigest = service::webDigestFrom(w.toStdString());
        if (!change.webDigest) {
            throw UsageError("--web-digest takes md5, argon2id or none, not " + quoted(w));
        }
    }
    commonCheckOption(a, change);
    ruleLimitOptions(a, change);
    if (change.empty()) {
        throw UsageError(
            "policy set needs --control, --picture, --depth, --errors, --expiry-days, "
            "--warn-days, --idle-minutes, --web-digest, --blocklist, --max-repeat or "
            "--max-sequence");
    }
    service::changePolicy(s.rdm, change, service::Actor::administrator());
}

QJsonObject schemeJson(const std::optional<host::EncodingScheme>& costed) {
    if (!costed) return {{QStringLiteral("scheme"), QStringLiteral("hmac")}};
    return {{QStringLiteral("scheme"), QStringLiteral("argon2id")},
            {QStringLiteral("version"), costed->version},
            {QStringLiteral("memoryKiB"), static_cast<qint64>(costed->cost.memoryKiB)},
            {QStringLiteral("time"), static_cast<qint64>(costed->cost.time)},
            {QStringLiteral("parallelism"), static_cast<qint64>(costed->cost.parallelism)}};
}

std::optional<host::EncodingScheme> currentScheme(const service::EncodingChoice& choice) {
    const std::optional<host::Argon2Cost> cost = choice.currentCost();
    if (!cost) return std::nullopt;
    return host::EncodingScheme{choice.current, *cost};
}

QJsonObject choiceJson(const service::EncodingChoice& choice) {
    QJsonArray known;
    for (const host::EncodingScheme& e : choice.schemes) known.append(schemeJson(e));
    return {{QStringLiteral("current"), schemeJson(currentScheme(choice))},
            {QStringLiteral("known"), known},
            {QStringLiteral("webDigest"), QString::fromLatin1(service::webDigestText(choice.web))}};
}

// A whole number within bounds, for the cost options.
std::uint32_t costOption(const Args& a, const QString& name, std::uint32_t fallback,
                         std::uint32_t lowest, std::uint32_t highest) {
    if (!a.options.contains(name)) return fallback;
    bool ok = false;
    const qulonglong n = a.option(name).toULongLong(&ok);
    if (!ok || n < lowest || n > highest) {
        throw UsageError(name.toStdString() + " takes a whole number from " +
                         std::to_string(lowest) + " to " + std::to_string(highest) + ", not " +
                         quoted(a.option(name)));
    }
    return static_cast<std::uint32_t>(n);
}
}  // namespace

// Creates the store or brings one made by an earlier schema up to date, and
// ties it to a site key: the first init records the key's fingerprint; a
// store that has one is only ever used with that key, and never gets a new one.
int cmdInit(Context& ctx) {
    const bool demo = ctx.args.options.contains(QStringLiteral("--demo"));
    const QString keyFile = ctx.settings.siteKeyFile();
    Store s(ctx.settings, true);
    store::Connection& c = s.rdm.adcControleSenha;
    const std::string address = c.address().toStdString();
    const std::string copyKey =
        "copy site.key from one of its terminals to " + keyFile.toStdString() + " (mode 0600)";
    const bool had = store::hasSchema(c);
    const bool migrated = store::migrateSchema(c);
    // A store made now refuses common passwords; one made earlier keeps its
    // rules until the administrator turns the check on.
    if (!had) service::startWithCommonCheck(s.rdm);
    bool keyCreated = false;
    if (service::storedFingerprint(s.rdm)) {
        if (!QFileInfo::exists(keyFile)) {
            throw UsageError("the store " + address +
                             " already has a site key and this terminal holds none: " + copyKey);
        }
        try {
            service::verifySiteKey(s.rdm);
        } catch (const service::ForeignSiteKey& e) {
            throw UsageError(std::string(e.what()) + ": " + copyKey);
        }
    } else {
        // Passwords already stored were encoded under some terminal's key: a
        // new one would make every one of them wrong.
        if (!QFileInfo::exists(keyFile) && service::operatorTotal(s.rdm) > 0) {
            throw UsageError("the store " + address +
                             " holds operators but no fingerprint of its site key: " + copyKey +
                             ", then run init again");
        }
        keyCreated = host::SiteKey::createIfMissing(keyFile);
        try {
            service::recordFingerprint(s.rdm);
        } catch (const service::ForeignSiteKey& e) {
            throw UsageError(std::string(e.what()) + ": " + copyKey);
        }
    }
    QJsonObject result{
        {QStringLiteral("store"), c.address()},
        {QStringLiteral("schema"), !had       ? QStringLiteral("created")
                                   : migrated ? QStringLiteral("updated")
                                              : QStringLiteral("present")},
        {QStringLiteral("siteKey"),
         keyCreated ? QStringLiteral("created") : QStringLiteral("present")},
    };
    if (demo) {
        result.insert(QStringLiteral("demo"),
                      addDemoData(s.rdm) ? QStringLiteral("added") : QStringLiteral("present"));
    }
    print(ctx.io.out, result);
    return kOk;
}

int cmdPolicy(Context& ctx) {
    if (int status = kOk; policyRulesCommand(ctx, status)) return status;
    if (!ctx.args.positional.isEmpty() && ctx.args.positional.front() != QLatin1String("set")) {
        throw UsageError("unknown policy command " + quoted(ctx.args.positional.front()));
    }
    Store s(ctx.settings, false);
    if (!ctx.args.positional.isEmpty()) cmdPolicySet(ctx, s);
    printPacket(ctx.io.out, service::policyPacket(s.rdm));
    return kOk;
}

// The store's password encoding: which one it writes now, and every costed
// one its values may be under.
int cmdEncoding(Context& ctx) {
    const Args& a = ctx.args;
    const QString verb = a.positional.value(0, QStringLiteral("show"));
    if (verb == QLatin1String("show")) {
        if (a.positional.size() > 1 || !a.options.isEmpty()) {
            throw UsageError("encoding show takes nothing more");
        }
        Store s(ctx.settings, false);
        print(ctx.io.out, choiceJson(service::readEncodingChoice(s.rdm)));
        return kOk;
    }
    if (verb != QLatin1String("set")) {
        throw UsageError("unknown encoding command " + quoted(verb) + "; use show or set");
    }
    if (a.positional.size() != 2) throw UsageError("encoding set takes argon2id or hmac");
    const QString scheme = a.positional.at(1);
    std::optional<host::Argon2Cost> cost;
    if (scheme == QLatin1String("argon2id")) {
        cost = host::Argon2Cost{
            costOption(a, QStringLiteral("--memory"), host::kDefaultArgon2Cost.memoryKiB,
                       service::kMinMemoryKiB, service::kMaxMemoryKiB),
            costOption(a, QStringLiteral("--time"), host::kDefaultArgon2Cost.time, 1,
                       service::kMaxTime),
            host::kDefaultArgon2Cost.parallelism};
    } else if (scheme == QLatin1String("hmac")) {
        if (!a.options.isEmpty()) throw UsageError("encoding set hmac takes no cost");
    } else {
        throw UsageError("encoding set takes argon2id or hmac, not " + quoted(scheme));
    }
    Store s(ctx.settings, false);
    const service::EncodingSet set =
        service::setEncoding(s.rdm, cost, service::Actor::administrator());
    QJsonObject result = choiceJson(*s.rdm.encodingChoice());
    result.insert(QStringLiteral("changed"), set.changed);
    if (cost) {
        // What one encoding costs on this machine, the figure to tune by.
        QElapsedTimer timer;
        timer.start();
        (void)s.rdm.criptografa().CriptoPlus("controlesenha");
        result.insert(QStringLiteral("millisecondsPerEncoding"), timer.elapsed());
    }
    print(ctx.io.out, result);
    return kOk;
}

// How many operators and history rows are under each scheme and cost, and
// how many web digests of each kind the store holds.
int cmdDigests(Context& ctx) {
    if (!ctx.args.positional.isEmpty()) throw UsageError("digests takes no argument");
    Store s(ctx.settings, false);
    const service::DigestReport r = service::digestReport(s.rdm);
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
    if (!a.options.contains(QStringLiteral("--branch")) ||
        !a.options.contains(QStringLiteral("--schema"))) {
        throw UsageError("param-file needs --branch and --schema");
    }
    const QString out = a.option(QStringLiteral("--out"), QStringLiteral("PARAMETROSQEL.CDS"));
    store::RecordSet rs;
    rs.createDataSet({{QStringLiteral("CDFILIAL"), store::FieldType::String, 20},
                      {QStringLiteral("IDESQUEMA"), store::FieldType::String, 20},
                      {QStringLiteral("CDPICTSENHA"), store::FieldType::String, 20}});
    rs.append();
    const QString values[] = {a.option(QStringLiteral("--branch")),
                              a.option(QStringLiteral("--schema")),
                              a.option(QStringLiteral("--picture"))};
    const char16_t* names[] = {u"CDFILIAL", u"IDESQUEMA", u"CDPICTSENHA"};
    for (int i = 0; i < 3; ++i) {
        if (values[i].size() > 20 || !cp1252::representable(values[i])) {
            throw UsageError("parameter values take at most 20 Windows-1252 characters");
        }
        rs.setField(names[i], Variant(cp1252::fromUnicode(values[i])));
    }
    rs.post();
    rs.saveToFile(out);
    print(ctx.io.out, QJsonObject{{QStringLiteral("file"), QFileInfo(out).absoluteFilePath()}});
    return kOk;
}

}  // namespace cs::cli
