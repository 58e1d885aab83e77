#include "tools/controlesenha/Cli.h"

#include <QString>
#include <functional>

#include "service/Failure.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Text.h"

// The command line: which command, its options and operands, and the one
// line an error leaves; the commands themselves are in *Commands.cpp.
namespace cs::cli {
namespace {

// An error line stays short whatever it echoes (a store address of any
// length, say): its middle, where the echo is, cut and marked; the reason
// at its end kept.
QString oneShortLine(const QString& line) {
    constexpr qsizetype kHead = 250;
    constexpr qsizetype kTail = 200;
    if (line.size() <= kHead + kTail) return line;
    return line.left(kHead) + QStringLiteral(" ... (cut) ... ") + line.right(kTail);
}

// The exit status of a service failure, from its reason: a password the
// store never takes is refused; anything else is an error.
int statusOf(service::FailureReason reason) {
    switch (reason) {
        case service::FailureReason::RefusedByPolicy:
            return kRefused;
        case service::FailureReason::StoreUnreachable:
        case service::FailureReason::StatementRefused:
        case service::FailureReason::StoreData:
        case service::FailureReason::CommitUnknown:
        case service::FailureReason::NotOurStore:
        case service::FailureReason::ForeignSiteKey:
        case service::FailureReason::SiteKeyUnusable:
        case service::FailureReason::Configuration:
        case service::FailureReason::EncodingUnavailable:
        case service::FailureReason::SettingRefused:
        case service::FailureReason::Unexpected:
            break;
    }
    return kError;
}

// The error's one line: line ends and blanks folded, any other control escaped.
int failed(QTextStream& err, const std::exception& e, int status) {
    const QString text = QString::fromUtf8(e.what()).simplified();
    QString line;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        line += u < 0x20 || u == 0x7f ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                                      : QString(c);
    }
    err << "controlesenha: " << oneShortLine(line) << '\n';
    return status;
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
          QStringLiteral("--web-digest"), QStringLiteral("--blocklist"),
          QStringLiteral("--max-repeat"), QStringLiteral("--max-sequence")},
         {},
         cmdPolicy,
         "policy | policy set [--control S|N] [--picture P] [--depth N] [--errors N]\n"
         "         [--expiry-days N] [--warn-days N] [--idle-minutes N]\n"
         "         [--web-digest md5|argon2id|none] [--blocklist on|off]\n"
         "         [--max-repeat N] [--max-sequence N]   (0: no limit)\n"
         "         | policy words [list] | policy words add|remove WORD"},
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
    Language language = languageFromEnvironment();
    if (!io.language.isEmpty() && !parseLanguage(io.language, language)) {
        io.err << "controlesenha: unknown language " << echoed(io.language) << '\n';
        return kError;
    }
    const LanguageScope inLanguage(language);
    try {
        // The output options are the run's, not a command's: taken wherever
        // they stand.
        OutputMode output = io.outputIsTerminal ? OutputMode::Table : OutputMode::Script;
        QStringList args;
        for (const QString& a : argsIn) {
            if (a == QLatin1String("--json")) {
                output = OutputMode::Json;
            } else if (a == QLatin1String("--packet")) {
                output = OutputMode::Packet;
            } else {
                args << a;
            }
        }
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

        Context ctx{settings, io, {}, output, language};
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
        Context run{settings, io, ctx.args, output, language};
        return cmd->run(run);
    } catch (const service::Failure& f) {
        return failed(io.err, f, statusOf(f.reason()));
    } catch (const std::exception& e) {
        return failed(io.err, e, kError);
    }
}

}  // namespace cs::cli
