#include "tools/controlesenha/Cli.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "host/Geralqel.h"
#include "host/Qel_morvane.h"
#include "host/Secret.h"
#include "service/Encodings.h"
#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/TemporaryPassword.h"
#include "store/Cp1252.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "tools/controlesenha/DemoData.h"
#include "tools/controlesenha/Json.h"

namespace cs::cli {
namespace {

// A usage or input error: printed as one line, status kError.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Command;

struct Args {
    QStringList positional;
    QMap<QString, QString> options;
    [[nodiscard]] QString option(const QString& name, const QString& fallback = {}) const {
        return options.value(name, fallback);
    }
};

struct Context {
    const host::HostSettings& settings;
    Streams io;
    Args args;
};

// Input echoed in an error line: control characters escaped, so the line
// stays one line and the terminal shows what was typed; long input cut.
QString echoed(const QString& text) {
    constexpr qsizetype kLongest = 40;
    QString out;
    for (const QChar c : text.left(kLongest)) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    if (text.size() > kLongest) out += QStringLiteral("...");
    return out;
}

// An error line stays short whatever it echoes (a store address of any
// length, say): its middle, where the echo is, cut and marked; the reason
// at its end kept.
QString oneShortLine(const QString& line) {
    constexpr qsizetype kHead = 250;
    constexpr qsizetype kTail = 200;
    if (line.size() <= kHead + kTail) return line;
    return line.left(kHead) + QStringLiteral(" ... (cut) ... ") + line.right(kTail);
}

std::string quoted(const QString& text) {
    return "'" + echoed(text).toStdString() + "'";
}

void print(QTextStream& out, const QJsonValue& v) {
    const QByteArray text =
        v.isObject()  ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
        : v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                      : QByteArray();
    out << QString::fromUtf8(text) << '\n';
}

// The code as the dialog sends it to the lookup: at most 12 characters, no
// blanks or controls (trailing blanks aside: they are the 12-character form),
// quotes or semicolons. Such a code names no operator and is a typing error.
std::string operatorCode(const QString& text) {
    std::string code;
    try {
        code = cp1252::fromUnicode(text);
    } catch (const store::Error&) {
        throw UsageError("the operator code has a character without a Windows-1252 form");
    }
    if (host::EmptyString(code)) throw UsageError("the operator code is empty");
    const std::string_view used = std::string_view(code).substr(0, code.find_last_not_of(' ') + 1);
    for (const char c : used) {
        if (static_cast<unsigned char>(c) <= 32 || c == '\'' || c == '"' || c == ';') {
            throw UsageError("the operator code " + quoted(text) +
                             " may not hold blanks, quotes or semicolons");
        }
    }
    try {
        (void)host::Ajusta(code, 12);
    } catch (const std::invalid_argument&) {
        throw UsageError("the operator code " + quoted(text) + " is longer than 12 characters");
    }
    return code;
}

QString requireCode(const Args& a) {
    if (a.positional.size() != 1) throw UsageError("give exactly one operator code");
    return a.positional.front();
}

// The passwords a command asks for.
enum class Asked { Password, Current, New, Confirmation, Retyped };

// What the prompt and an error call it: Portuguese prompts, English ones
// with an English locale; the tool's errors are English.
struct AskedTexts {
    const char* what;
    const char* portuguese;
    const char* english;
};
AskedTexts texts(Asked asked) {
    switch (asked) {
        case Asked::Password:
            return {"password", "Senha: ", "Password: "};
        case Asked::Current:
            return {"current password", "Senha atual: ", "Current password: "};
        case Asked::New:
            return {"new password", "Nova senha: ", "New password: "};
        case Asked::Confirmation:
            return {"confirmation", "Confirme a nova senha: ", "Confirm the new password: "};
        case Asked::Retyped:
            return {"new password, typed again",
                    "Repita a nova senha: ", "Retype the new password: "};
    }
    return {"password", "", ""};
}

// One password: at a terminal after its prompt, without echo; from a pipe,
// one line. Only the line end ("\n" or "\r\n") goes, blanks and every other
// character stay.
host::Secret readPassword(const Streams& io, Asked asked) {
    const AskedTexts t = texts(asked);
    const auto noForm = [&t] {
        return UsageError(std::string("the ") + t.what +
                          " has a character that has no Windows-1252 form");
    };
    if (io.terminal != nullptr) {
        const bool english = QLocale().language() == QLocale::English;
        std::string typed;
        switch (io.terminal->read(QString::fromUtf8(english ? t.english : t.portuguese), typed)) {
            case PasswordPrompt::Result::Line:
                break;
            case PasswordPrompt::Result::End:
                throw UsageError(std::string("no ") + t.what + " on standard input");
            case PasswordPrompt::Result::NoEightBitForm:
                throw noForm();
            case PasswordPrompt::Result::TooLong:
                throw UsageError(std::string("the ") + t.what + " is longer than 1024 bytes");
        }
        // Moved, not copied; a short one lives in the string itself, wiped here.
        host::Secret s(std::move(typed));
        host::wipe(typed);
        return s;
    }
    QString line;
    if (!io.in.readLineInto(&line)) {
        throw UsageError(std::string("no ") + t.what + " on standard input");
    }
    try {
        host::Secret s(cp1252::fromUnicode(line));
        host::wipe(line);
        return s;
    } catch (const store::Error&) {
        host::wipe(line);
        throw noForm();
    }
}

// A data module on the chosen store, connected; its schema must be there
// unless the command creates it.
class Store {
public:
    Store(const host::HostSettings& settings, bool creating) : rdm(settings) {
        rdm.adcControleSenha.setCreateIfMissing(creating);
        if (creating) {
            // The default embedded store lives in a folder that may not exist yet.
            const QString url = cp1252::toUnicode(host::_GetStringConexQel(settings, {}));
            const store::ConnectionString cs = store::ConnectionString::parse(url);
            if (cs.backend == store::Backend::Sqlite) {
                // A folder made here is its owner's alone, whatever the umask.
                const QString folder = QFileInfo(cs.path).absolutePath();
                if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
                }
            }
        }
        rdm.adcControleSenha.setConnected(true);
        if (creating) return;
        if (!store::hasSchema(rdm.adcControleSenha)) {
            throw UsageError("the store " + rdm.adcControleSenha.address().toStdString() +
                             " has no password-control tables; create them with "
                             "'controlesenha init'");
        }
        // A terminal holding another site key judges no password and writes nothing.
        try {
            service::verifySiteKey(rdm);
        } catch (const service::ForeignSiteKey& e) {
            throw UsageError(std::string(e.what()) +
                             "; copy the site key of one of its terminals to " +
                             settings.siteKeyFile().toStdString() + " (mode 0600)");
        }
    }
    service::TrdmControleSenha rdm;
};

std::string noOperator(const std::string& code) {
    return "there is no operator " + quoted(cp1252::toUnicode(code));
}

// A command about one operator names one the store has.
void requireOperator(Store& s, const std::string& code) {
    if (!service::operatorExists(s.rdm, code)) throw UsageError(noOperator(code));
}

// An option's text as the 8-bit text the store holds.
std::string eightBit(const QString& text, const char* what) {
    try {
        return cp1252::fromUnicode(text);
    } catch (const store::Error&) {
        throw UsageError(std::string(what) + " has a character without a Windows-1252 form");
    }
}

void printPacket(QTextStream& out, const Variant::Packet& packet) {
    print(out, packetToJson(store::DataPacket::decode(packet)));
}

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
    if (change.empty()) {
        throw UsageError(
            "policy set needs --control, --picture, --depth, --errors, --expiry-days, "
            "--warn-days, --idle-minutes or --web-digest");
    }
    service::changePolicy(s.rdm, change, service::Actor::administrator());
}

int cmdPolicy(Context& ctx) {
    if (!ctx.args.positional.isEmpty() && ctx.args.positional.front() != QLatin1String("set")) {
        throw UsageError("unknown policy command " + quoted(ctx.args.positional.front()));
    }
    Store s(ctx.settings, false);
    if (!ctx.args.positional.isEmpty()) cmdPolicySet(ctx, s);
    printPacket(ctx.io.out, service::policyPacket(s.rdm));
    return kOk;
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
    // A refusal is a result, not an error: the verdict is printed either way,
    // and the status tells a script which it was.
    return verdict.status == service::VerdictStatus::Accepted ? kOk : kRefused;
}

QJsonObject operatorResult(const std::string& code, const char* what) {
    return {{QStringLiteral("operator"), cp1252::toUnicode(code)},
            {QString::fromLatin1(what), true}};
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

// A JSON value as its text.
QString jsonText(const QJsonValue& v) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QJsonValue optionalNumber(const std::optional<std::int32_t>& n) {
    return n ? QJsonValue(*n) : QJsonValue(QJsonValue::Null);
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

// The form's messages, one a line, as the form would show them; held until
// the confirmation has ended, so that a failure leaves standard output empty.
class HeldMessages final : public host::MessageSink {
public:
    void show(const QString& text, int, const QString&) override { shown.push_back(text); }
    std::vector<QString> shown;
};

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

struct Command {
    const char* name;
    QStringList valueOptions;  // options that take a value
    QStringList flagOptions;   // options without one
    std::function<int(Context&)> run;
    const char* usage;
};

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"init", {}, {QStringLiteral("--demo")}, cmdInit, "init [--demo]"},
        {"lookup", {QStringLiteral("--branch")}, {}, cmdLookup, "lookup CODE [--branch B]"},
        {"history", {}, {}, cmdHistory, "history CODE"},
        {"policy",
         {QStringLiteral("--control"), QStringLiteral("--picture"), QStringLiteral("--depth"),
          QStringLiteral("--errors"), QStringLiteral("--expiry-days"),
          QStringLiteral("--warn-days"), QStringLiteral("--idle-minutes"),
          QStringLiteral("--web-digest")},
         {},
         cmdPolicy,
         "policy | policy set [--control S|N] [--picture P] [--depth N] [--errors N]\n"
         "         [--expiry-days N] [--warn-days N] [--idle-minutes N]\n"
         "         [--web-digest md5|argon2id|none]"},
        {"encoding",
         {QStringLiteral("--memory"), QStringLiteral("--time")},
         {},
         cmdEncoding,
         "encoding [show] | encoding set argon2id [--memory KiB] [--time N] | encoding set hmac"},
        {"digests", {}, {}, cmdDigests, "digests   (values under each encoding, web digests)"},
        {"param-file",
         {QStringLiteral("--branch"), QStringLiteral("--schema"), QStringLiteral("--picture"),
          QStringLiteral("--out")},
         {},
         cmdParamFile,
         "param-file --branch B --schema S [--picture P] [--out PATH]"},
        {"check", {}, {}, cmdCheck, "check CODE   (password on standard input)"},
        {"reset",
         {},
         {QStringLiteral("--generate"), QStringLiteral("--any")},
         cmdReset,
         "reset CODE [--any] | reset CODE --generate   (new password on standard input, or "
         "made and printed)"},
        {"block", {}, {}, cmdBlock, "block CODE"},
        {"unblock", {}, {}, cmdUnblock, "unblock CODE   (the password is kept)"},
        {"status", {}, {}, cmdStatus, "status CODE   (the password's situation)"},
        {"blocked", {}, {}, cmdBlocked, "blocked   (the blocked operators)"},
        {"expiring",
         {QStringLiteral("--within")},
         {},
         cmdExpiring,
         "expiring [--within DAYS]   (passwords that expire within the days, or have)"},
        {"change",
         {},
         {},
         cmdChange,
         "change CODE  (current, new and confirmation on three lines of standard input)"},
        {"audit",
         {QStringLiteral("--since"), QStringLiteral("--limit")},
         {},
         cmdAudit,
         "audit [CODE] [--since YYYY-MM-DD] [--limit N]   (events, newest first)"},
    };
    return table;
}

QString usage() {
    QString text = QStringLiteral("usage: controlesenha [--store URL] COMMAND\n");
    for (const Command& c : commands())
        text += QStringLiteral("  ") + QLatin1String(c.usage) + u'\n';
    return text;
}

}  // namespace

int run(const QStringList& argsIn, const host::HostSettings& settingsIn, Streams io) {
    try {
        QStringList args = argsIn;
        host::HostSettings settings = settingsIn;
        if (args.size() >= 2 && args.front() == QLatin1String("--store")) {
            settings = settings.withStore(args.at(1));
            args = args.mid(2);
        }
        if (args.isEmpty()) throw UsageError("no command given; see 'controlesenha --help'");
        if (args.front() == QLatin1String("--help")) {
            io.out << usage();
            return kOk;
        }
        const QString name = args.takeFirst();
        const auto& table = commands();
        const auto cmd = std::find_if(table.begin(), table.end(), [&](const Command& c) {
            return name == QLatin1String(c.name);
        });
        if (cmd == table.end()) {
            throw UsageError("unknown command " + quoted(name) + "; see 'controlesenha --help'");
        }

        Context ctx{settings, io, {}};
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            if (a == QLatin1String("--store") && i + 1 < args.size()) {
                settings = settings.withStore(args.at(++i));
            } else if (cmd->valueOptions.contains(a)) {
                if (i + 1 >= args.size())
                    throw UsageError(echoed(a).toStdString() + " needs a value");
                ctx.args.options.insert(a, args.at(++i));
            } else if (cmd->flagOptions.contains(a)) {
                ctx.args.options.insert(a, QString());
            } else if (a.startsWith(QLatin1String("--"))) {
                throw UsageError("unknown option " + quoted(a) + " for " + name.toStdString());
            } else {
                ctx.args.positional << a;
            }
        }
        Context run{settings, io, ctx.args};
        return cmd->run(run);
    } catch (const std::exception& e) {
        // One line: line ends and blanks folded, any other control escaped.
        const QString text = QString::fromUtf8(e.what()).simplified();
        QString line;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            line += u < 0x20 || u == 0x7f ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                                          : QString(c);
        }
        io.err << "controlesenha: " << oneShortLine(line) << '\n';
        return kError;
    }
}

}  // namespace cs::cli
