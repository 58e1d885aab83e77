#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <stdexcept>
#include <string>

#include "host/HostSettings.h"
#include "host/Secret.h"
#include "service/Operations.h"
#include "service/TrdmControleSenha.h"
#include "store/Variant.h"
#include "tools/controlesenha/Cli.h"
#include "tools/controlesenha/Output.h"
#include "tools/controlesenha/PolicyWords.h"
#include "tools/controlesenha/Text.h"

// The tool's commands and what they share: the options a command line gave,
// the store they work on, the operator codes and passwords they read, and
// how they print. The command line itself is read in Cli.cpp.
namespace cs::cli {

// A usage or input error: printed as one line, status kError.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct Args {
    QStringList positional;
    QMap<QString, QString> options;
    // Every value of a repeatable option, in the order given.
    QMap<QString, QStringList> lists;
    [[nodiscard]] QString option(const QString& name, const QString& fallback = {}) const {
        return options.value(name, fallback);
    }
    [[nodiscard]] QStringList values(const QString& name) const { return lists.value(name); }
};

struct Context {
    const host::HostSettings& settings;
    Streams io;
    Args args;
    // How results are printed: --json, --packet, or by where they go.
    OutputMode output = OutputMode::Script;
    Language language = Language::Portuguese;
};

// Input echoed in an error line: control characters escaped, so the line
// stays one line and the terminal shows what was typed; long input cut.
[[nodiscard]] QString echoed(const QString& text);
// The same in quotes, for an error's text.
[[nodiscard]] std::string quoted(const QString& text);
[[nodiscard]] QString inQuotes(const QString& text);

// One JSON object or array, one line.
void print(QTextStream& out, const QJsonValue& v);
void printPacket(QTextStream& out, const Variant::Packet& packet);

// The code as the dialog sends it to the lookup: at most 12 characters, no
// blanks or controls (trailing blanks aside: they are the 12-character form),
// quotes or semicolons. Such a code names no operator and is a typing error.
[[nodiscard]] std::string operatorCode(const QString& text);
// The command's one operator code.
[[nodiscard]] QString requireCode(const Args& a);
// An option's text as the 8-bit text the store holds.
[[nodiscard]] std::string eightBit(const QString& text, const char* what);

// The passwords a command asks for.
enum class Asked { Password, Current, New, Confirmation, Retyped };
// One password: at a terminal after its prompt, without echo; from a pipe,
// one line. Only the line end ("\n" or "\r\n") goes, blanks and every other
// character stay.
[[nodiscard]] host::Secret readPassword(const Streams& io, Asked asked);

// A data module on the chosen store, connected; its schema must be there
// unless the command creates it.
class Store {
public:
    Store(const host::HostSettings& settings, bool creating);
    service::TrdmControleSenha rdm;
};

// A temporary password the tool makes, meeting the store's picture.
[[nodiscard]] host::Secret madePassword(Store& s);

[[nodiscard]] std::string noOperator(const std::string& code);
// A command about one operator names one the store has.
void requireOperator(Store& s, const std::string& code);

// The commands: each reads its arguments, works on the store and prints its
// result; an error leaves as an exception, a refusal as kRefused.
// The store and its policy (StoreCommands.cpp).
int cmdInit(Context& ctx);
int cmdPolicy(Context& ctx);
int cmdEncoding(Context& ctx);
int cmdDigests(Context& ctx);
int cmdParamFile(Context& ctx);
// One operator (OperatorCommands.cpp).
int cmdLookup(Context& ctx);
int cmdHistory(Context& ctx);
int cmdCheck(Context& ctx);
int cmdReset(Context& ctx);
int cmdBlock(Context& ctx);
int cmdUnblock(Context& ctx);
int cmdStatus(Context& ctx);
int cmdChange(Context& ctx);
// The rules beyond the policy row (PolicyCommands.cpp): `policy set
// --blocklist on|off` read into the change (false when not given);
// `policy words add|remove|list`, true when the command was one of them;
// the message of a refusal by one of those rules (empty for the others).
bool commonCheckOption(const Args& a, service::PolicyChange& change);
// --max-repeat N, --max-sequence N, --min-different N, --history-days N and
// --min-age-hours N (0 clears each) read into the change.
void ruleLimitOptions(const Args& a, service::PolicyChange& change);
// The lines of policy explain for the least-different, history-days and
// minimum-age rules (keys minDifferent, historyDays, minAgeHours).
[[nodiscard]] QList<PolicyLine> ruleLines(const service::RuleSettings& rules);
bool policyRulesCommand(Context& ctx, int& status);
[[nodiscard]] QString refusalMessage(const service::Verdict& verdict);
// Lists over every operator and the trail (ReportCommands.cpp).
int cmdBlocked(Context& ctx);
int cmdExpiring(Context& ctx);
int cmdAudit(Context& ctx);
// The store's care: backup, restore, the health check (CareCommands.cpp).
int cmdBackup(Context& ctx);
int cmdRestore(Context& ctx);
int cmdDoctor(Context& ctx);
// Operators, groups and branches (AdminCommands.cpp); a file of operators in
// and out (ImportCommands.cpp).
int cmdOperator(Context& ctx);
int cmdGroup(Context& ctx);
int cmdBranch(Context& ctx);
int cmdImport(Context& ctx);
int cmdExport(Context& ctx);

}  // namespace cs::cli
