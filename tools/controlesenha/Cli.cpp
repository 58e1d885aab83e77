/*
 * Turns the arguments into one command run and its exit status. run sets the language, strips the
 * output options from anywhere in the list, takes a leading --store, finds the command in the
 * static table, then sorts the rest into value options, flags and operands by that command's entry
 * before calling it. Every exception from parsing or the command is caught in run and written by
 * failed as one escaped, length-bounded line on standard error, with a reason sentence for service
 * failures. The table also feeds help: the command names, their order and each usage line come
 * from it.
 */
#include "tools/controlesenha/Cli.h"

#include <QString>
#include <functional>

#include "service/Failure.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Help.h"
#include "tools/controlesenha/Text.h"

// The command line: which command, its options and operands, and the one
// line an error leaves; the commands themselves are in *Commands.cpp.
namespace cs::cli {
namespace {

// Gives this file's texts their Tr::tr, under the Tool text context the macro names.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

// An error line stays short whatever it echoes (a store address of any
// length, say): its middle, where the echo is, cut and marked; the reason
// at its end kept.
QString oneShortLine(const QString& line) {
    // Lines of up to 450 characters pass whole. A 600-character line becomes its first 250, the
    // marker, then its last 200, so 150 characters of the middle are dropped.
    constexpr qsizetype kHead = 250;
    constexpr qsizetype kTail = 200;
    if (line.size() <= kHead + kTail) return line;
    return line.left(kHead) + QStringLiteral(" ... (cut) ... ") + line.right(kTail);
}

// The exit status of a service failure, from its reason: a password the
// store never takes is refused; anything else is an error.
int statusOf(service::FailureReason reason) {
    // Only RefusedByPolicy yields kRefused; every other listed reason, and any value not listed,
    // reaches the kError at the end.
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

// What a service failure means to the administrator, from its reason, in
// the run's language; the failure's own text follows as the detail.
QString reasonSentence(service::FailureReason reason) {
    // Unexpected and any unlisted value fall through to the generic sentence below.
    switch (reason) {
        case service::FailureReason::StoreUnreachable:
            return Tr::tr("o banco não pôde ser aberto, ou a conexão caiu");
        case service::FailureReason::StatementRefused:
            return Tr::tr("o banco recusou um comando");
        case service::FailureReason::StoreData:
            return Tr::tr("o banco devolveu dados que não se leem");
        case service::FailureReason::CommitUnknown:
            return Tr::tr("não se sabe se a gravação foi confirmada; confira antes de repetir");
        case service::FailureReason::NotOurStore:
            return Tr::tr("o banco não é do controle de senhas, ou é de uma versão anterior");
        case service::FailureReason::ForeignSiteKey:
            return Tr::tr("a chave do site deste terminal não é a do banco");
        case service::FailureReason::SiteKeyUnusable:
            return Tr::tr("a chave do site deste terminal não pode ser lida nem criada");
        case service::FailureReason::Configuration:
            return Tr::tr("a configuração do terminal não pode ser lida");
        case service::FailureReason::EncodingUnavailable:
            return Tr::tr("este terminal não calcula a codificação de senhas do banco");
        case service::FailureReason::RefusedByPolicy:
            return Tr::tr("a senha foi recusada");
        case service::FailureReason::SettingRefused:
            return Tr::tr("a configuração pedida foi recusada");
        case service::FailureReason::Unexpected:
            break;
    }
    return Tr::tr("falha inesperada");
}

// The error's one line: line ends and blanks folded, any other control escaped.
int failed(QTextStream& err, const std::exception& e, int status,
           const QString& sentence = QString()) {
    // simplified() trims the ends and folds each run of whitespace, line ends and tabs among them,
    // into one space, so the loop below meets only the other controls.
    QString text = QString::fromUtf8(e.what()).simplified();
    // With a sentence the line reads "sentence: text"; without one, as for usage errors, the text
    // stands alone.
    if (!sentence.isEmpty()) text = Tr::tr("%1: %2").arg(sentence, text);
    QString line;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Each code below 0x20, and DEL, is replaced by \x and its value in two hex digits, so the
        // error stays on one line.
        line += u < 0x20 || u == 0x7f ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                                      : QString(c);
    }
    // The cut comes after escaping, so the limit counts the escaped characters.
    err << "controlesenha: " << oneShortLine(line) << '\n';
    return status;
}

// One command's entry: the options it accepts, its routine and its usage line. An option in
// neither valueOptions nor flagOptions is refused for that command.
struct Command {
    const char* name;
    QStringList valueOptions;  // options that take a value
    QStringList flagOptions;   // options without one
    // Receives the Context built by run, whose settings already carry any --store given.
    std::function<int(Context&)> run;
    const char* usage;            // the synopsis of a command without its help page
    // Defaults to none; only operator lists one, --branch.
    QStringList repeatable = {};  // value options that may be given more than once
};

// Declared ahead because the table below names it before its body.
int cmdHelp(Context& ctx);

const std::vector<Command>& commands() {
    // Built once, on first call; its order is the order commandNames gives, and so the order help
    // shows.
    static const std::vector<Command> table = {
        {"init", {}, {QStringLiteral("--demo")}, cmdInit, "init [--demo]"},
        {"lookup", {QStringLiteral("--branch")}, {}, cmdLookup, "lookup CODE [--branch B]"},
        {"history", {}, {}, cmdHistory, "history CODE"},
        {"policy",
         {QStringLiteral("--control"), QStringLiteral("--picture"), QStringLiteral("--depth"),
          QStringLiteral("--errors"), QStringLiteral("--expiry-days"),
          QStringLiteral("--warn-days"), QStringLiteral("--idle-minutes"),
          QStringLiteral("--web-digest"), QStringLiteral("--blocklist"),
          QStringLiteral("--max-repeat"), QStringLiteral("--max-sequence"),
          QStringLiteral("--min-different"), QStringLiteral("--history-days"),
          QStringLiteral("--min-age-hours")},
         {},
         cmdPolicy,
         "policy | policy set [--control S|N] [--picture P] [--depth N] [--errors N]\n"
         "         [--expiry-days N] [--warn-days N] [--idle-minutes N]\n"
         "         [--web-digest md5|argon2id|none] [--blocklist on|off]\n"
         "         [--max-repeat N] [--max-sequence N] [--min-different N]\n"
         "         [--history-days N] [--min-age-hours N]   (0: no limit)\n"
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
        {"backup", {}, {}, cmdBackup, "backup PATH   (a copy of an SQLite store, made 0600)"},
        {"restore",
         {},
         {},
         cmdRestore,
         "restore PATH   (a copy put back; the store as it was kept beside it)"},
        {"doctor", {}, {}, cmdDoctor, "doctor   (the store's health: one line per finding)"},
        {"operator",
         {QStringLiteral("--name"), QStringLiteral("--group"), QStringLiteral("--branch"),
          QStringLiteral("--state")},
         {QStringLiteral("--generate"), QStringLiteral("--new-branch"), QStringLiteral("--yes")},
         cmdOperator,
         "operator add CODE --name NAME --group G [--branch B]... [--new-branch]\n"
         "         [--generate]   (first password on standard input, or made and printed)\n"
         "  operator list [--group G] [--branch B]\n"
         "         [--state valid|expiring|expired|blocked|must-change|disabled]\n"
         "  operator show CODE | operator rename CODE --name NAME\n"
         "  operator disable CODE | operator enable CODE | operator remove CODE --yes",
         {QStringLiteral("--branch")}},
        {"group",
         {QStringLiteral("--name"), QStringLiteral("--control")},
         {},
         cmdGroup,
         "group add ID --name NAME --control S|N | group list | group set ID --control S|N"},
        {"branch",
         {},
         {QStringLiteral("--new-branch")},
         cmdBranch,
         "branch grant CODE B [--new-branch] | branch revoke CODE B"},
        {"import",
         {QStringLiteral("--passwords")},
         {QStringLiteral("--dry-run"), QStringLiteral("--show-passwords"),
          QStringLiteral("--new-branch")},
         cmdImport,
         "import FILE.csv [--dry-run] [--passwords FILE] [--show-passwords] [--new-branch]\n"
         "         (UTF-8, header code,name,group,branches; branches split by '|';\n"
         "         new operators' first passwords written once to FILE, mode 0600)"},
        {"export",
         {},
         {QStringLiteral("--force")},
         cmdExport,
         "export FILE.csv [--force]   (operators, groups and branches as import reads them;\n"
         "         mode 0600; never a password)"},
        {"help", {}, {QStringLiteral("--man")}, cmdHelp, "help [COMMAND]"},
    };
    return table;
}

const Command* findCommand(const QString& name) {
    const auto& table = commands();
    // Exact, case-sensitive match on the name; nullptr when no entry matches.
    const auto cmd = std::find_if(table.begin(), table.end(),
                                  [&](const Command& c) { return name == QLatin1String(c.name); });
    return cmd == table.end() ? nullptr : &*cmd;
}

QString commandPageOf(const Command& c) {
    // The help page for the command, given its name and its usage line from the table.
    return commandPage(QLatin1String(c.name), QLatin1String(c.usage));
}

// help: the overview; help COMMAND: its page; help --man: the man page, made
// by the build from the same texts.
int cmdHelp(Context& ctx) {
    const Args& a = ctx.args;
    // --man is served first, whatever operands are also given.
    if (a.options.contains(QStringLiteral("--man"))) {
        ctx.io.out << manPage(commandNames());
        return kOk;
    }
    // At most one operand; none gives the overview.
    if (a.positional.size() > 1) throw UsageError(Tr::tr("help aceita no máximo um comando"));
    if (a.positional.isEmpty()) {
        ctx.io.out << overview(commandNames());
        return kOk;
    }
    const Command* c = findCommand(a.positional.front());
    if (c == nullptr) {
        throw UsageError(Tr::tr("comando desconhecido %1; veja 'controlesenha --help'")
                             .arg(inQuotes(a.positional.front())));
    }
    ctx.io.out << commandPageOf(*c);
    return kOk;
}

}  // namespace

QStringList commandNames() {
    // In table order.
    QStringList names;
    for (const Command& c : commands()) names << QLatin1String(c.name);
    return names;
}

int run(const QStringList& argsIn, const host::HostSettings& settingsIn, Streams io) {
    // A language given on the streams overrides the environment; a value parseLanguage rejects
    // ends the run with kError, in English because no language scope is set yet.
    Language language = languageFromEnvironment();
    if (!io.language.isEmpty() && !parseLanguage(io.language, language)) {
        io.err << "controlesenha: unknown language " << echoed(io.language) << '\n';
        return kError;
    }
    // Alive for the whole try and its catch, so usage and failure lines come in the chosen
    // language too.
    const LanguageScope inLanguage(language);
    try {
        // The output options are the run's, not a command's: taken wherever
        // they stand.
        OutputMode output = io.outputIsTerminal ? OutputMode::Table : OutputMode::Script;
        // The default follows whether standard output is a terminal; --json and --packet are
        // removed wherever they stand, and the last one given wins.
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
        // Only a leading --store with a value is taken here; one after the command name is taken
        // in the loop below.
        if (args.size() >= 2 && args.front() == QLatin1String("--store")) {
            settings = settings.withStore(args.at(1));
            args = args.mid(2);
        }
        if (args.isEmpty()) {
            throw UsageError(Tr::tr("nenhum comando dado; veja 'controlesenha --help'"));
        }
        // Checked before the command name, so --help and --version count here only in first place;
        // after a command, --help asks for that command's page.
        if (args.front() == QLatin1String("--help") || args.front() == QLatin1String("-h")) {
            io.out << overview(commandNames());
            return kOk;
        }
        if (args.front() == QLatin1String("--version")) {
            io.out << versionLine() << '\n';
            return kOk;
        }
        // The name is removed, so what follows holds only the command's own arguments.
        const QString name = args.takeFirst();
        const Command* cmd = findCommand(name);
        if (cmd == nullptr) {
            throw UsageError(
                Tr::tr("comando desconhecido %1; veja 'controlesenha --help'").arg(inQuotes(name)));
        }

        // Collects the arguments; the Context the command gets is built after the loop, with the
        // settings a later --store may have replaced.
        Context ctx{settings, io, {}, output, language};
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            // A --store with no value after it is not taken here and ends as an unknown option
            // below.
            if (a == QLatin1String("--store") && i + 1 < args.size()) {
                settings = settings.withStore(args.at(++i));
            } else if (cmd->valueOptions.contains(a)) {
                // A value option in last place has no value and is refused. Otherwise the next
                // argument is its value even when it starts with "--".
                if (i + 1 >= args.size()) {
                    throw UsageError(Tr::tr("a opção %1 precisa de um valor").arg(echoed(a)));
                }
                // A repeatable option keeps every value, in order; another
                // keeps its last.
                if (cmd->repeatable.contains(a)) ctx.args.lists[a] << args.at(i + 1);
                // For a repeatable option, options holds the last value while lists holds all of
                // them.
                ctx.args.options.insert(a, args.at(++i));
            } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                // Help wherever it is asked for: the command does not run.
                io.out << commandPageOf(*cmd);
                return kOk;
            } else if (cmd->flagOptions.contains(a)) {
                ctx.args.options.insert(a, QString());
            } else if (a.startsWith(QLatin1String("--"))) {
                throw UsageError(Tr::tr("opção desconhecida %1 para %2").arg(inQuotes(a), name));
            } else {
                ctx.args.positional << a;
            }
        }
        // Built from the final settings so a --store anywhere among the command's arguments takes
        // effect.
        Context run{settings, io, ctx.args, output, language};
        return cmd->run(run);
    } catch (const std::exception& e) {
        // A failure of the service, the store or the host routines: the
        // sentence of its reason, then its own text; anything else (a usage
        // error among them) is its text alone.
        if (const std::optional<service::FailureReason> reason = service::reasonOfError(e)) {
            // reasonOfError gives a reason for failures of the service, the store and the host
            // routines; their status comes from statusOf.
            return failed(io.err, e, statusOf(*reason), reasonSentence(*reason));
        }
        // Anything else, a UsageError among them, exits with kError and its own text only.
        return failed(io.err, e, kError);
    }
}

}  // namespace cs::cli
