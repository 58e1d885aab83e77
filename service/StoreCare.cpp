// The store's care: backup, restore and the health check.
#include "service/StoreCare.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "host/HostError.h"
#include "service/Calls.h"
#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "store/ConnectionString.h"
#include "store/Cp1252.h"
#include "store/DataPacket.h"
#include "store/Schema.h"
#include "store/StatementTexts.h"

namespace cs::service {

// Only the file's name goes into the detail, not its folder. It is cut to its first 100 UTF-16
// units and then converted to 8 bits. Each unit is tested on its own, and any unit that CP1252
// cannot represent becomes '?'.
std::string fileDetail(const QString& path) {
    QString safe;
    for (const QChar c : QFileInfo(path).fileName().left(100)) {
        safe.append(cp1252::representable(QStringView(&c, 1)) ? c : QLatin1Char('?'));
    }
    return cp1252::fromUnicode(safe);
}

namespace {

// The event carries the file name from fileDetail and the time given by storeNow. It is committed
// inside the write call, so the row is kept only once appendEvent has returned.
void recordEvent(TrdmControleSenha& rdm, EventKind kind, const QString& path, const Actor& actor) {
    calls::write(rdm, [&](store::Transaction& transaction) {
        calls::appendEvent(rdm, std::nullopt, kind, fileDetail(path), actor, storeNow(rdm, actor));
        transaction.commit();
    });
}

// The permission bits of a path (of what a link names); empty when there is none.
std::optional<int> modeOf(const QString& path) {
    struct stat st {};
    // The path goes through the local 8-bit file-name encoding. A path that stat cannot reach
    // (missing or unreadable) gives no mode, and so no finding.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    // The mask 07777 drops the file-type bits and keeps the permission bits plus setuid, setgid
    // and sticky. For example, st_mode 0100644 gives 0644.
    return static_cast<int>(st.st_mode & 07777);
}

// Others may read it, or anyone but its owner write it (its group may read it).
bool exposedFileMode(int mode) {
    // Examples: 0640 passes, since group read is allowed. 0644 is exposed by others' read, and
    // 0660 by group write.
    return (mode & (S_IROTH | S_IWGRP | S_IWOTH)) != 0;
}
// Anyone but its owner may put, remove or rename files in it.
bool exposedFolderMode(int mode) {
    // Others may still read and enter the folder, so 0755 passes. 0775 and 0757 are exposed.
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

void checkFile(std::vector<Finding>& out, FindingCode code, const QString& path) {
    if (const auto mode = modeOf(path); mode && exposedFileMode(*mode)) {
        out.push_back({code, path, *mode, {}, {}});
    }
}
void checkFolder(std::vector<Finding>& out, FindingCode code, const QString& path) {
    if (const auto mode = modeOf(path); mode && exposedFolderMode(*mode)) {
        out.push_back({code, path, *mode, {}, {}});
    }
}

// The operator code as the store returns it: a server's CHAR(12) pads it.
std::string trimmed(std::string code) {
    // "ABC   " becomes "ABC". An all-space code gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased and comes back empty.
    code.erase(code.find_last_not_of(' ') + 1);
    return code;
}

// Runs the statement inside calls::read and collects the trimmed CDOPERADOR of each row in the
// order the store returns them.
std::vector<std::string> codes(TrdmControleSenha& rdm, const store::StatementText& text) {
    return calls::read(rdm, [&] {
        store::Query q(rdm.adcControleSenha, text);
        std::vector<std::string> out;
        for (q.open(); !q.eof(); q.next()) out.push_back(trimmed(q.fieldText(u"CDOPERADOR")));
        q.close();
        return out;
    });
}

void addOperators(std::vector<Finding>& out, FindingCode code, std::vector<std::string> operators) {
    // An empty list adds no finding, so every operator finding names at least one operator.
    if (!operators.empty()) out.push_back({code, {}, 0, std::move(operators), {}});
}

}  // namespace

// ---- backup and restore ----

store::StoreContents backupStore(TrdmControleSenha& rdm, const QString& target,
                                 const Actor& actor) {
    // If the copy throws, no event is recorded.
    const store::StoreContents contents = store::backupSqlite(rdm.adcControleSenha, target);
    recordEvent(rdm, EventKind::Backup, target, actor);
    return contents;
}

RestoreRefused::RestoreRefused(RestoreProblem problem)
    : std::runtime_error(problem == RestoreProblem::NoFingerprint
                             ? "the file records no site key"
                             : "the file belongs to another site key"),
      problem_(problem) {}

// Attempt 1 gives STORE.before-restore-STAMP, and attempt 3 gives STORE.before-restore-STAMP-3.
// The stamp has one-second precision.
QString keptCopyName(const QString& storePath, const QDateTime& at, int attempt) {
    QString name = storePath + QStringLiteral(".before-restore-") +
                   at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (attempt > 1) name += QStringLiteral("-%1").arg(attempt);
    return name;
}

RestoreReport restoreStore(TrdmControleSenha& rdm, const QString& source, const Actor& actor) {
    store::Connection& live = rdm.adcControleSenha;
    const QString storePath = store::sqliteStorePath(live);
    // Both paths resolve links, so a link to the live store is also refused before anything is
    // read.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(storePath).canonicalFilePath()) {
        throw store::CopyRefused(store::CopyProblem::SameFile, source);
    }
    const store::StoreFile file = store::inspectStoreFile(source);
    if (!file.fingerprint) throw RestoreRefused(RestoreProblem::NoFingerprint);
    std::string mine;
    try {
        // A failure of the site key is rethrown as whatever failureOf builds from it.
        mine = rdm.criptografa().fingerprint();
    } catch (...) {
        throw failureOf(rdm, std::current_exception());
    }
    const std::optional<std::string> stored = storedFingerprint(rdm);
    // The file's key must be this terminal's. The store's recorded key is compared only when there
    // is one, so a store without a recorded key takes any file carrying this terminal's key.
    if (*file.fingerprint != mine || (stored && *stored != mine)) {
        throw RestoreRefused(RestoreProblem::ForeignSiteKey);
    }

    // The store as it was, kept beside it under a name no other file has.
    RestoreReport report;
    const QDateTime now = QDateTime::currentDateTime();
    // TargetTaken means the name already exists, so the next attempt adds a suffix. Any other
    // refusal, or a taken name on the 100th attempt, is rethrown before the live store is touched.
    for (int attempt = 1;; ++attempt) {
        report.keptAs = keptCopyName(storePath, now, attempt);
        try {
            (void)store::backupSqlite(live, report.keptAs);
            break;
        } catch (const store::CopyRefused& e) {
            if (e.problem() != store::CopyProblem::TargetTaken || attempt >= 100) throw;
        }
    }
    // This runs only after the kept copy has been written.
    store::restoreSqlite(live, source);

    // Everything read before is the old store's.
    try {
        // By this point the live store already holds the restored file. A failure while migrating
        // or reloading the encoding choice leaves it so, with the kept copy beside it.
        if (store::needsMigration(live)) (void)store::migrateSchema(live);
        rdm.loadEncodingChoice();
    } catch (...) {
        throw failureOf(rdm, std::current_exception());
    }
    // The event is written after the migration, so it goes into the brought-up-to-date store.
    recordEvent(rdm, EventKind::Restored, source, actor);
    // The contents reported are those inspected from the source before the restore.
    report.contents = file.contents;
    return report;
}

// ---- the health check ----

std::vector<Finding> fileFindings(const host::HostSettings& settings,
                                  const std::optional<QString>& sqlitePath) {
    std::vector<Finding> out;
    if (sqlitePath) {
        // The absolute form makes the folder check apply to the real folder even when the store's
        // path is relative.
        const QString path = QFileInfo(*sqlitePath).absoluteFilePath();
        const QString files[] = {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                                 path + QStringLiteral("-journal")};
        for (const QString& f : files) {
            // SQLite's side files (-wal, -shm, -journal) that do not exist are skipped silently,
            // through modeOf.
            checkFile(out, FindingCode::StoreFileExposed, f);
        }
        checkFolder(out, FindingCode::StoreFolderExposed, QFileInfo(path).absolutePath());
    }
    checkFolder(out, FindingCode::ConfigFolderExposed, settings.configDir());
    const QString key = settings.siteKeyFile();
    // A missing key is reported once, with no mode check.
    if (!QFileInfo::exists(key)) {
        out.push_back({FindingCode::SiteKeyMissing, key, 0, {}, {}});
    } else {
        checkFile(out, FindingCode::SiteKeyExposed, key);
    }
    return out;
}

std::vector<Finding> storeFindings(TrdmControleSenha& rdm, bool keyReadable, const Actor& actor) {
    std::vector<Finding> out;
    store::Connection& c = rdm.adcControleSenha;
    const QStringList problems = calls::read(rdm, [&] { return store::integrityProblems(c); });
    if (!problems.isEmpty()) out.push_back({FindingCode::IntegrityFault, {}, 0, {}, problems});
    // Without the tables, the queries below cannot run, so the check stops here with what it has.
    if (!calls::read(rdm, [&] { return store::hasSchema(c); })) {
        out.push_back({FindingCode::SchemaMissing, {}, 0, {}, {}});
        return out;
    }
    const bool outdated = calls::read(rdm, [&] { return store::needsMigration(c); });
    if (outdated) out.push_back({FindingCode::SchemaOutdated, {}, 0, {}, {}});

    // The fingerprint lives in a table of a later schema than the first.
    if (keyReadable && !outdated) {
        const QString key = rdm.settings().siteKeyFile();
        std::optional<std::string> mine;
        // Only HostError counts as an unusable key. Any other exception leaves this function.
        try {
            mine = rdm.criptografa().fingerprint();
        } catch (const host::HostError&) {
            out.push_back({FindingCode::SiteKeyUnusable, key, 0, {}, {}});
        }
        if (mine) {
            const std::optional<std::string> stored = storedFingerprint(rdm);
            if (!stored) {
                out.push_back({FindingCode::NoFingerprint, {}, 0, {}, {}});
            } else if (*stored != *mine) {
                out.push_back({FindingCode::ForeignSiteKey, key, 0, {}, {}});
            }
        }
    }

    const Policy policy = readPolicy(rdm);
    // Without control in the policy, no operator's group turns it on.
    if (policy.present && policy.controlFlag == "S") {
        addOperators(out, FindingCode::NoMainGroup,
                     codes(rdm, store::texts::operatorsWithoutMainGroup()));
    }
    addOperators(out, FindingCode::NoBranch, codes(rdm, store::texts::operatorsWithoutBranch()));
    if (!policy.present) {
        out.push_back({FindingCode::NoPolicy, {}, 0, {}, {}});
    } else {
        // A missing limit is passed as a null variant. Whatever attemptLimitOf rejects, with or
        // without a value, is reported as blocking off.
        if (!attemptLimitOf(policy.errorLimit ? Variant(*policy.errorLimit) : Variant::null())) {
            out.push_back({FindingCode::BlockingOff, {}, 0, {}, {}});
        }
        // Zero and negative depths both mean no history.
        if (policy.depth <= 0) out.push_back({FindingCode::HistoryOff, {}, 0, {}, {}});
    }
    // Expired: no day left, within 0 days of the expiry or past it.
    std::vector<std::string> expired;
    // The first column of each row of the packet is taken as the operator code.
    const store::DataPacket packet = store::DataPacket::decode(expiringOperators(rdm, 0, actor));
    for (const auto& row : packet.rows) expired.push_back(row.at(0).asString());
    addOperators(out, FindingCode::PasswordExpired, std::move(expired));
    return out;
}

std::optional<Finding> disabledHoldingBranches(TrdmControleSenha& rdm,
                                               const std::vector<std::string>& disabledCodes) {
    // An empty list returns at once without querying the store.
    if (disabledCodes.empty()) return std::nullopt;
    std::vector<std::string> holding;
    for (const std::string& code : codes(rdm, store::texts::operatorsWithBranches())) {
        // The given codes are trimmed before comparing, since the store's codes already are. So
        // "ABC  " matches "ABC". The result follows the store's order, one entry per store row.
        const auto same = [&](const std::string& d) { return trimmed(d) == code; };
        if (std::any_of(disabledCodes.begin(), disabledCodes.end(), same)) holding.push_back(code);
    }
    if (holding.empty()) return std::nullopt;
    return Finding{FindingCode::DisabledHoldsBranch, {}, 0, std::move(holding), {}};
}

}  // namespace cs::service
