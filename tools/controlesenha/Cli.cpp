#include "tools/controlesenha/Cli.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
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
#include "service/Srv_rev00015.h"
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
            throw UsageError("the operator code '" + text.toStdString() +
                             "' may not hold blanks, quotes or semicolons");
        }
    }
    try {
        (void)host::Ajusta(code, 12);
    } catch (const std::invalid_argument&) {
        throw UsageError("the operator code '" + text.toStdString() +
                         "' is longer than 12 characters");
    }
    return code;
}

QString requireCode(const Args& a) {
    if (a.positional.size() != 1) throw UsageError("give exactly one operator code");
    return a.positional.front();
}

// One line of standard input; only the line end ("\n" or "\r\n", which the
// stream removes) goes, blanks and every other character stay.
host::Secret readSecretLine(QTextStream& in, const char* what) {
    QString line;
    if (!in.readLineInto(&line)) {
        throw UsageError(std::string("no ") + what + " on standard input");
    }
    try {
        host::Secret s(cp1252::fromUnicode(line));
        host::wipe(line);
        return s;
    } catch (const store::Error&) {
        host::wipe(line);
        throw UsageError(std::string("the ") + what +
                         " has a character that has no Windows-1252 form");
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
                QDir().mkpath(QFileInfo(cs.path).absolutePath());
            }
        }
        rdm.adcControleSenha.setConnected(true);
        if (!creating && !store::hasSchema(rdm.adcControleSenha)) {
            throw UsageError("the store " + rdm.adcControleSenha.address().toStdString() +
                             " has no password-control tables; create them with "
                             "'controlesenha init'");
        }
    }
    service::TrdmControleSenha rdm;
};

// A failure text of the service (Windows-1252) as the UTF-8 the error line is printed in.
std::string failureText(const std::string& text) {
    return cp1252::toUnicode(text).toStdString();
}

// A service result that is a failure text ends the command.
const Variant& expectPacket(const Variant& v) {
    if (v.isString()) throw std::runtime_error(v.asString());
    return v;
}

int cmdInit(Context& ctx) {
    const bool demo = ctx.args.options.contains(QStringLiteral("--demo"));
    const bool keyCreated = host::SiteKey::createIfMissing(ctx.settings.siteKeyFile());
    Store s(ctx.settings, true);
    const bool had = store::hasSchema(s.rdm.adcControleSenha);
    if (!had) store::createSchema(s.rdm.adcControleSenha);
    QJsonObject result{
        {QStringLiteral("store"), s.rdm.adcControleSenha.address()},
        {QStringLiteral("schema"), had ? QStringLiteral("present") : QStringLiteral("created")},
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
    Store s(ctx.settings, false);
    const Variant v = service::getValOperador(s.rdm, cp1252::toUnicode(host::Ajusta(code, 12)),
                                              ctx.args.option(QStringLiteral("--branch")));
    print(ctx.io.out, variantToJson(expectPacket(v)));
    return kOk;
}

int cmdHistory(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    print(ctx.io.out,
          variantToJson(expectPacket(service::getControlSenha(s.rdm, cp1252::toUnicode(code)))));
    return kOk;
}

double numberOption(const Args& a, const QString& name) {
    bool ok = false;
    const double d = a.option(name).toDouble(&ok);
    if (!ok) throw UsageError(name.toStdString() + " needs a number");
    return d;
}

int cmdPolicySet(Context& ctx, Store& s) {
    const Args& a = ctx.args;
    QStringList sets;
    QVariantList values;
    if (a.options.contains(QStringLiteral("--control"))) {
        const QString c = a.option(QStringLiteral("--control"));
        if (c != QLatin1String("S") && c != QLatin1String("N")) {
            throw UsageError("--control takes S or N");
        }
        sets << QStringLiteral("IDUTCTRLSEN = ?");
        values << c;
    }
    if (a.options.contains(QStringLiteral("--picture"))) {
        const QString p = a.option(QStringLiteral("--picture"));
        if (p.size() > 20 || !cp1252::representable(p)) {
            throw UsageError("--picture takes at most 20 Windows-1252 characters");
        }
        sets << QStringLiteral("CDPICTSENHA = ?");
        values << p;
    }
    if (a.options.contains(QStringLiteral("--depth"))) {
        sets << QStringLiteral("NRALTSENHREP = ?");
        values << numberOption(a, QStringLiteral("--depth"));
    }
    if (a.options.contains(QStringLiteral("--errors"))) {
        sets << QStringLiteral("NRERROSENHA = ?");
        values << numberOption(a, QStringLiteral("--errors"));
    }
    if (sets.isEmpty())
        throw UsageError("policy set needs --control, --picture, --depth or --errors");

    store::Connection& c = s.rdm.adcControleSenha;
    auto exec = [&](const QString& sql, const QVariantList& binds) {
        std::vector<Variant> bound;
        for (const QVariant& v : binds) {
            bound.push_back(v.typeId() == QMetaType::QString
                                ? Variant(cp1252::fromUnicode(v.toString()))
                                : Variant(v.toDouble()));
        }
        return c.execute(sql, bound, QStringLiteral("policy"));
    };
    s.rdm.StartTrans();
    try {
        // The service reads the first row; every row is kept alike.
        if (exec(QStringLiteral("UPDATE PARAMSENHA SET ") + sets.join(QStringLiteral(", ")),
                 values) == 0) {
            exec(QStringLiteral("INSERT INTO PARAMSENHA (IDUTCTRLSEN) VALUES ('N')"), {});
            exec(QStringLiteral("UPDATE PARAMSENHA SET ") + sets.join(QStringLiteral(", ")),
                 values);
        }
        s.rdm.CommitTrans();
    } catch (...) {
        s.rdm.RollbackTrans();
        throw;
    }
    return kOk;
}

int cmdPolicy(Context& ctx) {
    if (!ctx.args.positional.isEmpty() && ctx.args.positional.front() != QLatin1String("set")) {
        throw UsageError("unknown policy command '" + ctx.args.positional.front().toStdString() +
                         "'");
    }
    Store s(ctx.settings, false);
    if (!ctx.args.positional.isEmpty()) cmdPolicySet(ctx, s);
    print(ctx.io.out, variantToJson(expectPacket(service::getParamSenha(s.rdm))));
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

store::RecordSet requireOperator(Store& s, const std::string& code);

int cmdCheck(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const host::Secret password = readSecretLine(ctx.io.in, "password");
    Store s(ctx.settings, false);
    // The verdict of a code that names no one would be "OK" (no main group,
    // no control): a typing error must not pass for an accepted password.
    (void)requireOperator(s, code);
    Variant verdict;
    try {
        verdict = service::getControleSenha(s.rdm, code, password.str());
    } catch (const store::Error& e) {
        // The store's failures travel out of the verdict; name the statement.
        throw std::runtime_error(
            failureText(host::ADOExceptionMessage(e, s.rdm.adcControleSenha, std::string())));
    }
    print(ctx.io.out, variantToJson(verdict));
    // A refusal is a result, not an error: the verdict is printed either way,
    // and the status tells a script which it was.
    return verdict.asArray().at(0).asString() == "OK" ? kOk : kRefused;
}

// The operator record, or an error when there is no such operator.
store::RecordSet requireOperator(Store& s, const std::string& code) {
    store::RecordSet record;
    record.setData(expectPacket(
        service::getValOperador(s.rdm, cp1252::toUnicode(host::Ajusta(code, 12)), QString())));
    if (record.isEmpty()) throw UsageError("there is no operator '" + code + "'");
    return record;
}

int cmdReset(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const host::Secret password = readSecretLine(ctx.io.in, "new password");
    Store s(ctx.settings, false);
    const store::RecordSet record = requireOperator(s, code);
    const host::Criptografa& crypto = s.rdm.criptografa();
    const double now = datetime::now();
    const Variant result = service::setSenhaOperador(
        s.rdm, cp1252::toUnicode(code), QString::fromLatin1(crypto.CriptoPlus(password.str())),
        QString::fromLatin1(host::md5Hex(password.str())),
        cp1252::toUnicode(record.asString(u"CDSENHOPER")), now, datetime::now());
    if (!result.asString().empty()) throw std::runtime_error(failureText(result.asString()));
    print(ctx.io.out, QJsonObject{{QStringLiteral("operator"), cp1252::toUnicode(code)},
                                  {QStringLiteral("changed"), true}});
    return kOk;
}

int cmdBlock(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    Store s(ctx.settings, false);
    (void)requireOperator(s, code);
    const Variant result = service::setBloqueiaSenha(s.rdm, cp1252::toUnicode(code));
    if (!result.asString().empty()) throw std::runtime_error(failureText(result.asString()));
    print(ctx.io.out, QJsonObject{{QStringLiteral("operator"), cp1252::toUnicode(code)},
                                  {QStringLiteral("blocked"), true}});
    return kOk;
}

// The form's messages, one a line, as the form would show them.
class StreamSink final : public host::MessageSink {
public:
    explicit StreamSink(QTextStream& out) : out_(out) {}
    void show(const QString& text, int, const QString&) override {
        out_ << text << '\n';
        out_.flush();
    }

private:
    QTextStream& out_;
};

// One confirmation of the change-password form, through the form's own flow:
// current password, new password and confirmation on three lines.
int cmdChange(Context& ctx) {
    const std::string code = operatorCode(requireCode(ctx.args));
    const host::Secret atual = readSecretLine(ctx.io.in, "current password");
    const host::Secret nova = readSecretLine(ctx.io.in, "new password");
    const host::Secret confirma = readSecretLine(ctx.io.in, "confirmation");
    Store s(ctx.settings, false);

    dialog::DataModuleServices services(s.rdm);
    dialog::MemoryView view;
    StreamSink sink(ctx.io.out);
    dialog::AlterarSenhaLogic form(view, {services, sink,
                                          [](const QString&, bool, bool, int) -> QString {
                                              throw std::logic_error("no on-screen keyboard here");
                                          },
                                          datetime::systemClock()});
    const Variant params[] = {Variant(code)};
    form.InicializaForm(params, 0, QString());
    if (form.cdsOperador.isEmpty()) throw UsageError("there is no operator '" + code + "'");

    form.FormActivate();
    form.SenhaAtual.assign(atual.str());
    form.NovaSenha.assign(nova.str());
    form.ConfirmaSenha.assign(confirma.str());
    const dialog::HandlerResult r = form.guarded([&form] { form.sbtEnterClick(); });
    if (r != dialog::HandlerResult::Done) return kError;
    if (form.SenhaAlterada) return kOk;
    if (view.closed > 0) ctx.io.err << "controlesenha: the operator's password is now blocked\n";
    return kRefused;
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
          QStringLiteral("--errors")},
         {},
         cmdPolicy,
         "policy | policy set [--control S|N] [--picture P] [--depth N] [--errors N]"},
        {"param-file",
         {QStringLiteral("--branch"), QStringLiteral("--schema"), QStringLiteral("--picture"),
          QStringLiteral("--out")},
         {},
         cmdParamFile,
         "param-file --branch B --schema S [--picture P] [--out PATH]"},
        {"check", {}, {}, cmdCheck, "check CODE   (password on standard input)"},
        {"reset", {}, {}, cmdReset, "reset CODE   (new password on standard input)"},
        {"block", {}, {}, cmdBlock, "block CODE"},
        {"change",
         {},
         {},
         cmdChange,
         "change CODE  (current, new and confirmation on three lines of standard input)"},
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
        if (args.isEmpty() || args.front() == QLatin1String("--help")) {
            (args.isEmpty() ? io.err : io.out) << usage();
            return args.isEmpty() ? kError : kOk;
        }
        const QString name = args.takeFirst();
        const auto& table = commands();
        const auto cmd = std::find_if(table.begin(), table.end(), [&](const Command& c) {
            return name == QLatin1String(c.name);
        });
        if (cmd == table.end()) throw UsageError("unknown command '" + name.toStdString() + "'");

        Context ctx{settings, io, {}};
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            if (a == QLatin1String("--store") && i + 1 < args.size()) {
                settings = settings.withStore(args.at(++i));
            } else if (cmd->valueOptions.contains(a)) {
                if (i + 1 >= args.size()) throw UsageError(a.toStdString() + " needs a value");
                ctx.args.options.insert(a, args.at(++i));
            } else if (cmd->flagOptions.contains(a)) {
                ctx.args.options.insert(a, QString());
            } else if (a.startsWith(QLatin1String("--"))) {
                throw UsageError("unknown option " + a.toStdString() + " for " +
                                 name.toStdString());
            } else {
                ctx.args.positional << a;
            }
        }
        Context run{settings, io, ctx.args};
        return cmd->run(run);
    } catch (const std::exception& e) {
        QString text = QString::fromUtf8(e.what()).simplified();
        io.err << "controlesenha: " << text << '\n';
        return kError;
    }
}

}  // namespace cs::cli
