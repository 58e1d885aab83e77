#pragma once

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/Criptografa.h"
#include "host/HostSettings.h"
#include "service/EncodingChoice.h"
#include "service/ServiceApi.h"
#include "store/Connection.h"
#include "store/Field.h"
#include "store/RecordSet.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace cs::service {

// The password-control data module: the one store connection, every
// statement the system runs (its own texts here, word for word; the others'
// texts are the store's, store/StatementTexts.h), the providers that make
// data packets, and the record set of the operator record. Components are
// public, as a data module's are; the service functions work on them.
// Visible as a whole, so that a carrier can export its type information.
class CS_SERVICE_API TrdmControleSenha {
public:
    explicit TrdmControleSenha(host::HostSettings settings);
    ~TrdmControleSenha();
    Q_DISABLE_COPY_MOVE(TrdmControleSenha)

    store::Connection adcControleSenha;

    store::Query adqControlSenha;
    store::Field adqControlSenhaCDOPERADOR;
    store::Field adqControlSenhaDTALTSENHA;
    store::Field adqControlSenhaCDSENHALT;
    store::Field adqControlSenhaIDATUCTRLSENHA;
    store::Provider dspControlSenha;

    store::Query adqValoper;
    store::Provider dspValOper;
    store::RecordSet cdsValOperador;

    store::Query adqFiliOper;

    store::Query adqParamSenha;
    store::Field adqParamSenhaNRDIASEXPSEN;
    store::Field adqParamSenhaNRDIASAVISO;
    store::Field adqParamSenhaNRALTSENHREP;
    store::Field adqParamSenhaCDPICTSENHA;
    store::Field adqParamSenhaNRERROSENHA;
    store::Field adqParamSenhaQTMINSISINA;
    store::Field adqParamSenhaIDUTCTRLSEN;
    store::Provider dspParamSenha;

    store::Query adqGrupo_CtrlSen;

    store::Command acmInsControlSenha;
    store::Command acmUpdSenhaOperador;
    store::Command acmBloqueiaSenha;

    // ---- statements of the administrator's tool ----
    // The policy row: how many there are, a first one, and one column each.
    store::Query policyRowCount;
    store::Command insertPolicyRow;
    store::Command setPolicyControl;
    store::Command setPolicyPicture;
    store::Command setPolicyDepth;
    store::Command setPolicyErrorLimit;
    store::Command setPolicyExpiryDays;
    store::Command setPolicyWarningDays;
    store::Command setPolicyIdleMinutes;

    // ---- statements of the password state ----
    // The operator's own row, without the group join; the locked form keeps
    // the row this transaction's (store::lockRowClause).
    store::Query operatorRow;
    store::Query lockedOperatorRow;
    // The operator's password and the moment it was last written: read back
    // after a write whose session the store dropped before it answered.
    store::Query operatorPasswordMark;
    // The passwords an operator's changes replaced after a moment: those that
    // were current at some time since then.
    store::Query passwordsReplacedSince;
    // The newest history rows a repetition depth compares.
    store::Query newestPasswords;
    // The rows the history by days compares.
    store::Query recentPasswords;
    store::Command unblockOperatorRow;
    // The append-only event trail, and the count of wrong current passwords
    // since the operator's last change, reset or unblock.
    store::Command insertEvent;
    store::Query wrongAttemptCount;
    store::Query events;
    // The store's own clock, where its server has one.
    store::Query storeClock;
    // The fingerprint of the store's site key.
    store::Query siteKeyFingerprint;
    store::Command insertSiteKeyFingerprint;
    store::Query operatorCount;
    // The operator record's display-only columns as the hexadecimal of their
    // UTF-8 bytes, read when one holds a character without an 8-bit form.
    store::Query displayColumns;

    // ---- statements of the store's encodings and web digest ----
    store::Command insertPasswordChoices;
    store::Command setCurrentEncoding;
    store::Command setWebDigestKind;
    store::Command insertEncodingScheme;
    // The operator's salted web digest: removed at every password write, and
    // written again under the argon2id web digest.
    store::Command deleteWebDigest;
    store::Command insertWebDigest;
    // How many operators' and history rows' values are under each version
    // (0 unmarked, "-" none), and how many web digests of each kind.
    store::Query operatorEncodingCounts;
    store::Query historyEncodingCounts;
    store::Query webDigestCounts;

    // ---- statements of the password's lifecycle ----
    // Everything an operator's situation is made of, in one statement: the
    // row's status and date of change, whether the trail's newest reset is
    // newer than its newest change, the tally, and the policy's days and limit.
    store::Query operatorSituation;
    // The blocked operators; the operators whose last change is at or
    // before a moment, oldest first, with whether they must change it.
    store::Query blockedOperatorList;
    store::Query expiringOperatorList;

    // ---- statements of the rules beyond the policy row ----
    store::Query ruleSettings;
    store::Command insertRuleSettings;
    store::Command setCommonCheck;
    store::Command setLongestRun;
    store::Command setLongestSequence;
    store::Command setLeastDifferent;
    store::Command setHistoryDays;
    store::Command setMinimumAge;
    store::Query refusedWords;
    store::Command insertRefusedWord;
    store::Command deleteRefusedWord;
    store::Query operatorRules;

    // Connection events: the connection string is fetched anew at every
    // connect, and the session is prepared after it.
    CS_SERVICE_API void adcControleSenhaBeforeConnect(store::Connection& sender);
    CS_SERVICE_API void adcControleSenhaAfterConnect(store::Connection& sender);
    // For a host that activates the module per call; nothing here calls them.
    CS_SERVICE_API void MtsDataModuleActivate();
    CS_SERVICE_API void MtsDataModuleDeactivate();

    // Flat transactions: at most one is open, and the store says whether it is.
    CS_SERVICE_API void StartTrans();
    CS_SERVICE_API void CommitTrans();
    CS_SERVICE_API void RollbackTrans();

    // Password picture rules; they use no state of the module.
    [[nodiscard]] CS_SERVICE_API static std::int32_t Ver_Mask(std::string_view picture,
                                                              std::string_view tag);
    [[nodiscard]] CS_SERVICE_API static std::int32_t Valida_Caracter(std::string_view password,
                                                                     std::string_view kind);
    [[nodiscard]] CS_SERVICE_API static std::int32_t Tamanho_Senha(std::string_view picture);

    [[nodiscard]] const host::HostSettings& settings() const noexcept { return settings_; }
    // The stored encodings under the site key, loaded on first use, under
    // the store's encodings as last read. Throws service::Failure when this
    // terminal cannot serve the store's encodings.
    [[nodiscard]] const host::Criptografa& criptografa();

    // The store's choices of encoding and web digest: read at every connect,
    // and again by loadEncodingChoice (the form and the tool, when they check
    // the site key). Empty when the store has no such tables (made by an
    // earlier version, or being created).
    [[nodiscard]] const std::optional<EncodingChoice>& encodingChoice() const noexcept {
        return choice_;
    }
    // Reads them; a store error leaves as it is.
    void loadEncodingChoice();
    // Reads them again when a stored value names a costed version this
    // terminal was not told of (another terminal set a new cost since), so a
    // right password is never taken for a wrong one.
    void learnEncodingOf(std::string_view stored);
    // Whether this terminal computes Argon2id: the build's answer, unless a
    // test says otherwise.
    void setArgon2Available(bool available) noexcept { argon2_ = available; }

private:
    store::Transaction& currentTransaction();
    void applyEncodingChoice();

    host::HostSettings settings_;
    std::optional<host::Criptografa> criptografa_;
    std::optional<EncodingChoice> choice_;
    bool argon2_ = host::argon2Available();
    // The transaction StartTrans began or joined, until CommitTrans or
    // RollbackTrans ends it; one left open is rolled back with the module.
    std::optional<store::Transaction> transaction_;
};

// The module-wide data module: created by the dialog (or on demand by the
// exported service functions), never freed by this system.
extern CS_SERVICE_API TrdmControleSenha* rdmControleSenha;

// The nine fields of the operator record, in order.
[[nodiscard]] std::vector<store::FieldDef> valOperadorFields();

}  // namespace cs::service
