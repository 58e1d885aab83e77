#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/HostSettings.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "store/StoreCopy.h"

// The store's care: a copy taken while terminals work, a copy put back, and
// the health check. Typed results; the tool words them.
namespace cs::service {

// ---- backup and restore (SQLite stores) ----

// Copies the store into a new file at target (store::backupSqlite) and
// records a `backup` event naming the file. A refusal leaves as
// store::CopyRefused, nothing written; other failures as Failure.
[[nodiscard]] store::StoreContents backupStore(TrdmControleSenha& rdm, const QString& target,
                                               const Actor& actor);

// Why a store file is not put back, beyond store::CopyRefused.
enum class RestoreProblem {
    NoFingerprint,   // the file records no site key
    ForeignSiteKey,  // it belongs to another site key than this terminal's and the store's
};
class RestoreRefused : public std::runtime_error {
public:
    explicit RestoreRefused(RestoreProblem problem);
    [[nodiscard]] RestoreProblem problem() const noexcept { return problem_; }

private:
    RestoreProblem problem_;
};

struct RestoreReport {
    store::StoreContents contents;  // what the restored store holds
    QString keptAs;                 // the copy of the store it replaced
};
// Puts a copy back: the file must be one of our stores (store::inspectStoreFile)
// under this terminal's site key, which is the store's. The store as it was
// is first copied beside itself (a free name of the form
// STORE.before-restore-YYYYMMDD-HHMMSS), then replaced in one write; a
// store made by an earlier schema is brought up to date, and a `restored`
// event naming the file is recorded in it. Refusals (store::CopyRefused,
// RestoreRefused) change nothing.
[[nodiscard]] RestoreReport restoreStore(TrdmControleSenha& rdm, const QString& source,
                                         const Actor& actor);
// The name of the copy kept beside a store at a moment; `attempt` from 1
// tells apart two restores within one second.
[[nodiscard]] QString keptCopyName(const QString& storePath, const QDateTime& at, int attempt);

// ---- the health check ----

// What the check can find, in the order it reports them.
enum class FindingCode {
    StoreFileExposed,     // path, mode: others may read it, or write it
    StoreFolderExposed,   // path, mode: others may put files in it
    ConfigFolderExposed,  // path, mode
    SiteKeyExposed,       // path, mode
    SiteKeyMissing,       // path
    SiteKeyUnusable,      // path: malformed, or unreadable
    IntegrityFault,       // problems: SQLite's integrity check lines
    SchemaMissing,        // the store has not the password-control tables
    SchemaOutdated,       // made by an earlier schema: `init` brings it up to date
    NoFingerprint,        // the store records no site key
    ForeignSiteKey,       // path: this terminal's key is not the store's
    NoMainGroup,          // operators: control off only for want of a main group
    NoBranch,             // operators without a branch
    NoPolicy,             // no policy row: no control, no blocking, no history
    BlockingOff,          // the policy sets no limit of wrong attempts
    HistoryOff,           // the policy keeps no history of passwords
    PasswordExpired,      // operators whose password is past its expiry
    DisabledHoldsBranch,  // operators: disabled, and still holding branches
};

struct Finding {
    FindingCode code;
    QString path;                        // the file or folder it is about
    int mode = 0;                        // its permission bits
    std::vector<std::string> operators;  // the operators it is about (8-bit codes)
    QStringList problems;                // the integrity check's own lines
    bool operator==(const Finding&) const = default;
};

// The modes of the SQLite store (when the store is one: its path), of its
// folder and of the files SQLite keeps beside it, and of the configuration
// folder and the site key: what others may read or replace. Nothing opened.
[[nodiscard]] std::vector<Finding> fileFindings(const host::HostSettings& settings,
                                                const std::optional<QString>& sqlitePath);

// Everything the open store can tell: its integrity (SQLite's check), its
// schema, its site key against this terminal's (when keyReadable: the key's
// file was found usable), the operators without a main group or a branch,
// the policy, the passwords past their expiry. A store error leaves as
// Failure: nothing could be checked.
[[nodiscard]] std::vector<Finding> storeFindings(TrdmControleSenha& rdm, bool keyReadable,
                                                 const Actor& actor);

// Disabled operators that still hold branches, given the codes of the
// disabled ones; empty when there are none.
[[nodiscard]] std::optional<Finding> disabledHoldingBranches(
    TrdmControleSenha& rdm, const std::vector<std::string>& disabledCodes);

// A file's name for the trail's detail: 8-bit (a character it lacks as '?'),
// cut to the column.
[[nodiscard]] std::string fileDetail(const QString& path);

}  // namespace cs::service
