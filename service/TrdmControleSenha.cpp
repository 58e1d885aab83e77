/*
 * Builds the password-control data module: one store connection, the queries and commands bound to
 * it, and the hooks that run around each connect. Before a connect the connection string is
 * fetched afresh. After it, the session is prepared and the store's encoding choice is read into
 * choice_. choice_ holds the schemes, the current version and the web digest kind. That choice is
 * pushed into the Criptografa encoder, which is made from the site key only on the first call to
 * criptografa(). Transactions are flat: StartTrans joins or begins the one held in transaction_,
 * and CommitTrans or RollbackTrans end it only while the connection reports one open.
 */
#include "service/TrdmControleSenha.h"

#include "host/Geralqel.h"
#include "host/Qel_morvane.h"
#include "service/Failure.h"
#include "store/Cp1252.h"
#include "store/StatementTexts.h"

namespace cs::service {

using store::FieldDef;
using store::FieldType;
using store::ParamDef;
using store::ParamType;

// Starts null and stays so until a module is created and assigned here; code that dereferences it
// must create the module first.
TrdmControleSenha* rdmControleSenha = nullptr;

namespace {

using store::defs::date;
using store::defs::field;
using store::defs::str;

}  // namespace

std::vector<FieldDef> valOperadorFields() {
    // A function-local static, so the nine definitions are built once, on the first call, and C++
    // makes that first initialisation thread-safe.
    static const std::vector<FieldDef> fields = {
        field("CDOPERADOR", FieldType::String, 20),  field("NMOPERADOR", FieldType::String, 20),
        field("CDSENHOPER", FieldType::String, 20),  field("HABILITADO", FieldType::String, 1),
        field("IDOPERATIVO", FieldType::String, 1),  field("DSSENHACAIXA", FieldType::String, 100),
        field("DTULTATUSENH", FieldType::DateTime),  field("IDSTATUSENHA", FieldType::String, 1),
        field("DTULTACESOPER", FieldType::DateTime),
    };
    // Returned by value, so each caller gets its own vector and cannot change the shared static.
    return fields;
}

// Members are built in their declaration order in the header, not in the order of this list.
// adcControleSenha is declared first, so it exists before any statement takes it. Each Field is
// declared after its Query, so the query's columns exist when the field binds to one by name.
// settings_ is set last, but it is read only at connect time, once construction is done.
TrdmControleSenha::TrdmControleSenha(host::HostSettings settings)
    : adqControlSenha(adcControleSenha, QStringLiteral("adqControlSenha"),
                      {
                          "SELECT",
                          "    CDOPERADOR,",
                          "    DTALTSENHA,",
                          "    CDSENHALT,",
                          "    IDATUCTRLSENHA",
                          "FROM",
                          "   CONTROLSENHA",
                          "WHERE",
                          "   CDOPERADOR  = :P_CDOPERADOR",
                          "ORDER BY",
                          "   DTALTSENHA DESC",
                      },
                      {str("P_CDOPERADOR")},
                      {
                          {field("CDOPERADOR", FieldType::String, 12)},
                          {field("DTALTSENHA", FieldType::DateTime)},
                          {field("CDSENHALT", FieldType::String, 20)},
                          // Declared as calculated with no calculation: always empty.
                          {field("IDATUCTRLSENHA", FieldType::String, 1), true},
                      }),
      adqControlSenhaCDOPERADOR(adqControlSenha, "CDOPERADOR"),
      adqControlSenhaDTALTSENHA(adqControlSenha, "DTALTSENHA"),
      adqControlSenhaCDSENHALT(adqControlSenha, "CDSENHALT"),
      adqControlSenhaIDATUCTRLSENHA(adqControlSenha, "IDATUCTRLSENHA"),
      dspControlSenha(adqControlSenha),
      adqValoper(adcControleSenha, QStringLiteral("adqValoper"),
                 {
                     "SELECT",
                     "   OP.CDOPERADOR, OP.NMOPERADOR, OP.CDSENHOPER, GR.DSSENHACAIXA, "
                     "OP.IDOPERATIVO,",
                     "   OP.DTULTATUSENH, OP.IDSTATUSENHA, OP.DTULTACESOPER",
                     "FROM",
                     "   OPERADOR OP, OPERGRUPOP OG, GRUPOPER GR",
                     "WHERE",
                     "   (OP.CDOPERADOR = :P_CDOPERADOR)",
                     "AND(OP.CDOPERADOR = OG.CDOPERADOR)",
                     "AND(OG.CDGRUPOPER = GR.CDGRUPOPER)",
                     "",
                     "",
                     " ",
                     " ",
                     " ",
                     " ",
                 },
                 {str("P_CDOPERADOR")},
                 // Column types, so both stores read the date-times as date-times.
                 {
                     {field("CDOPERADOR", FieldType::String)},
                     {field("NMOPERADOR", FieldType::String)},
                     {field("CDSENHOPER", FieldType::String)},
                     {field("DSSENHACAIXA", FieldType::String)},
                     {field("IDOPERATIVO", FieldType::String)},
                     {field("DTULTATUSENH", FieldType::DateTime)},
                     {field("IDSTATUSENHA", FieldType::String)},
                     {field("DTULTACESOPER", FieldType::DateTime)},
                 }),
      dspValOper(adqValoper),
      adqFiliOper(adcControleSenha, QStringLiteral("adqFiliOper"),
                  {
                      "SELECT",
                      "   COUNT(*) AS NRFILIAL",
                      "FROM",
                      "   FILIOPER",
                      "WHERE (CDOPERADOR = :P_CDOPERADOR)",
                      "  AND (CDFILIAL   = :P_CDFILIAL)",
                      " ",
                  },
                  {str("P_CDOPERADOR"), str("P_CDFILIAL")},
                  {{field("NRFILIAL", FieldType::Integer)}}),
      adqParamSenha(adcControleSenha, QStringLiteral("adqParamSenha"),
                    {
                        "SELECT",
                        "   NRDIASEXPSEN,",
                        "   NRDIASAVISO,    ",
                        "   NRALTSENHREP,",
                        "   CDPICTSENHA,    ",
                        "   NRERROSENHA,    ",
                        "   QTMINSISINA,    ",
                        "   IDUTCTRLSEN    ",
                        "FROM",
                        "   PARAMSENHA",
                    },
                    {},
                    {
                        {field("NRDIASEXPSEN", FieldType::Float)},
                        {field("NRDIASAVISO", FieldType::Float)},
                        {field("NRALTSENHREP", FieldType::Float)},
                        {field("CDPICTSENHA", FieldType::String, 20)},
                        {field("NRERROSENHA", FieldType::Float)},
                        {field("QTMINSISINA", FieldType::Float)},
                        {field("IDUTCTRLSEN", FieldType::String, 1)},
                    }),
      adqParamSenhaNRDIASEXPSEN(adqParamSenha, "NRDIASEXPSEN"),
      adqParamSenhaNRDIASAVISO(adqParamSenha, "NRDIASAVISO"),
      adqParamSenhaNRALTSENHREP(adqParamSenha, "NRALTSENHREP"),
      adqParamSenhaCDPICTSENHA(adqParamSenha, "CDPICTSENHA"),
      adqParamSenhaNRERROSENHA(adqParamSenha, "NRERROSENHA"),
      adqParamSenhaQTMINSISINA(adqParamSenha, "QTMINSISINA"),
      adqParamSenhaIDUTCTRLSEN(adqParamSenha, "IDUTCTRLSEN"),
      dspParamSenha(adqParamSenha),
      adqGrupo_CtrlSen(adcControleSenha, QStringLiteral("adqGrupo_CtrlSen"),
                       {
                           "SELECT    ",
                           "   G.IDUTCTRSENOP",
                           "FROM ",
                           "   OPERGRUPOP O, GRUPOPER G",
                           "WHERE ",
                           "   O.CDGRUPOPER = G.CDGRUPOPER",
                           "AND O.CDOPERADOR = :P_CDOPERADOR",
                           "AND O.IDMENUPRINOP = 'S'",
                       },
                       {str("P_CDOPERADOR")}, {{field("IDUTCTRSENOP", FieldType::String)}}),
      acmInsControlSenha(
          adcControleSenha, QStringLiteral("acmInsControlSenha"),
          {
              "INSERT INTO CONTROLSENHA (CDOPERADOR,DTALTSENHA,CDSENHALT,IDATUCTRLSENHA)",
              "VALUES (:P_CDOPERADOR, :P_DTALTSENHA, :P_CDSENHALT, :P_IDATUCTRLSENHA)",
          },
          {str("P_CDOPERADOR"), date("P_DTALTSENHA"), str("P_CDSENHALT"), str("P_IDATUCTRLSENHA")}),
      acmUpdSenhaOperador(adcControleSenha, QStringLiteral("acmUpdSenhaOperador"),
                          {
                              "UPDATE OPERADOR",
                              "SET CDSENHOPER = :P_CDSENHOPER,",
                              "        IDATUOPERADOR= :P_IDATUOPERADOR,",
                              "        IDSTATUSENHA = 'A',",
                              "        DTULTATUSENH = :P_DTULTATUSENH,",
                              "        CDSENHAOPERWEB = :P_CDSENHOPERWEB",
                              "WHERE CDOPERADOR = :P_CDOPERADOR",
                          },
                          {str("P_CDSENHOPER"), str("P_IDATUOPERADOR"), date("P_DTULTATUSENH"),
                           str("P_CDSENHOPERWEB"), str("P_CDOPERADOR")}),
      acmBloqueiaSenha(adcControleSenha, QStringLiteral("acmBloqueiaSenha"),
                       {
                           "UPDATE OPERADOR",
                           "        SET IDSTATUSENHA = 'I',",
                           "                IDATUOPERADOR = 'A'       ",
                           " WHERE",
                           "        CDOPERADOR = :P_CDOPERADOR",
                       },
                       {str("P_CDOPERADOR")}),
      policyRowCount(adcControleSenha, store::texts::policyRowCount()),
      insertPolicyRow(adcControleSenha, store::texts::insertPolicyRow()),
      setPolicyControl(adcControleSenha, store::texts::setPolicyControl()),
      setPolicyPicture(adcControleSenha, store::texts::setPolicyPicture()),
      setPolicyDepth(adcControleSenha, store::texts::setPolicyDepth()),
      setPolicyErrorLimit(adcControleSenha, store::texts::setPolicyErrorLimit()),
      setPolicyExpiryDays(adcControleSenha, store::texts::setPolicyExpiryDays()),
      setPolicyWarningDays(adcControleSenha, store::texts::setPolicyWarningDays()),
      setPolicyIdleMinutes(adcControleSenha, store::texts::setPolicyIdleMinutes()),
      operatorRow(adcControleSenha, store::texts::operatorRow()),
      lockedOperatorRow(adcControleSenha, store::texts::lockedOperatorRow()),
      operatorPasswordMark(adcControleSenha, store::texts::operatorPasswordMark()),
      passwordsReplacedSince(adcControleSenha, store::texts::passwordsReplacedSince()),
      newestPasswords(adcControleSenha, store::texts::newestPasswords()),
      recentPasswords(adcControleSenha, store::texts::recentPasswords()),
      unblockOperatorRow(adcControleSenha, store::texts::unblockOperatorRow()),
      insertEvent(adcControleSenha, store::texts::insertEvent()),
      wrongAttemptCount(adcControleSenha, store::texts::wrongAttemptCount()),
      events(adcControleSenha, store::texts::events()),
      storeClock(adcControleSenha, store::texts::storeClock()),
      siteKeyFingerprint(adcControleSenha, store::texts::siteKeyFingerprint()),
      insertSiteKeyFingerprint(adcControleSenha, store::texts::insertSiteKeyFingerprint()),
      operatorCount(adcControleSenha, store::texts::operatorCount()),
      displayColumns(adcControleSenha, store::texts::displayColumns()),
      insertPasswordChoices(adcControleSenha, store::texts::insertPasswordChoices()),
      setCurrentEncoding(adcControleSenha, store::texts::setCurrentEncoding()),
      setWebDigestKind(adcControleSenha, store::texts::setWebDigestKind()),
      insertEncodingScheme(adcControleSenha, store::texts::insertEncodingScheme()),
      deleteWebDigest(adcControleSenha, store::texts::deleteWebDigest()),
      insertWebDigest(adcControleSenha, store::texts::insertWebDigest()),
      operatorEncodingCounts(adcControleSenha, store::texts::operatorEncodingCounts()),
      historyEncodingCounts(adcControleSenha, store::texts::historyEncodingCounts()),
      webDigestCounts(adcControleSenha, store::texts::webDigestCounts()),
      operatorSituation(adcControleSenha, store::texts::operatorSituation()),
      blockedOperatorList(adcControleSenha, store::texts::blockedOperatorList()),
      expiringOperatorList(adcControleSenha, store::texts::expiringOperatorList()),
      ruleSettings(adcControleSenha, store::texts::ruleSettings()),
      insertRuleSettings(adcControleSenha, store::texts::insertRuleSettings()),
      setCommonCheck(adcControleSenha, store::texts::setCommonCheck()),
      setLongestRun(adcControleSenha, store::texts::setLongestRun()),
      setLongestSequence(adcControleSenha, store::texts::setLongestSequence()),
      setLeastDifferent(adcControleSenha, store::texts::setLeastDifferent()),
      setHistoryDays(adcControleSenha, store::texts::setHistoryDays()),
      setMinimumAge(adcControleSenha, store::texts::setMinimumAge()),
      refusedWords(adcControleSenha, store::texts::refusedWords()),
      insertRefusedWord(adcControleSenha, store::texts::insertRefusedWord()),
      deleteRefusedWord(adcControleSenha, store::texts::deleteRefusedWord()),
      operatorRules(adcControleSenha, store::texts::operatorRules()),
      settings_(std::move(settings)) {
    // The lambdas hold this. The class can be neither copied nor moved, so the pointer stays valid
    // for the module's whole life.
    adcControleSenha.beforeConnect = [this](store::Connection& c) {
        adcControleSenhaBeforeConnect(c);
    };
    adcControleSenha.afterConnect = [this](store::Connection& c) {
        adcControleSenhaAfterConnect(c);
    };
}

TrdmControleSenha::~TrdmControleSenha() {
    // Cleared first, because the members, the connection among them, are destroyed only after this
    // body runs, and no hook may reach a module whose destruction has begun.
    adcControleSenha.beforeConnect = nullptr;
    adcControleSenha.afterConnect = nullptr;
}

void TrdmControleSenha::adcControleSenhaBeforeConnect(store::Connection& sender) {
    // Rebuilt at every connect from the held settings, and decoded from Windows-1252 bytes into
    // the Unicode string the connection takes.
    sender.setConnectionString(cp1252::toUnicode(host::_GetStringConexQel(settings_, {})));
}

void TrdmControleSenha::adcControleSenhaAfterConnect(store::Connection& sender) {
    // The session is prepared before the encoding read, because that read runs its statements on
    // this same session.
    host::SetADODBSession(sender);
    // Every terminal encodes as its store says; a store without the tables
    // (being created, or made by an earlier version) is told of by whoever
    // checks its site key.
    try {
        // Only store::Error is caught here; any other exception leaves the connect hook.
        loadEncodingChoice();
    } catch (const store::Error&) {
        // A store without the encoding tables raises a store error. That leaves choice_ empty, so
        // criptografa() then refuses nothing on the store's account.
        choice_.reset();
    }
}

// choice_ is assigned only after both reads succeed, so a throw from either open leaves the
// previous choice untouched.
void TrdmControleSenha::loadEncodingChoice() {
    // Statements of their own, given back when read: a session that reads
    // the choice at connect keeps no statement prepared for it.
    store::Query encodingSchemes(adcControleSenha, store::texts::encodingSchemes());
    store::Query passwordChoices(adcControleSenha, store::texts::passwordChoices());
    EncodingChoice choice;
    encodingSchemes.open();
    // One scheme per row, in the order the statement returns them; a table with no rows leaves
    // choice.schemes empty.
    for (; !encodingSchemes.eof(); encodingSchemes.next()) {
        const auto number = [&](QStringView name) {
            const Variant v = encodingSchemes.field(name);
            // A null column counts as 0. For example, a row whose NRPARALELO is null gives a
            // scheme whose third cost figure is 0.
            return v.isNull() ? 0 : v.asInt();
        };
        host::EncodingScheme scheme;
        scheme.version = number(u"NRVERSAO");
        // The three cost figures go in as memory, time and parallelism, in that order.
        scheme.cost = {static_cast<std::uint32_t>(number(u"NRMEMORIA")),
                       static_cast<std::uint32_t>(number(u"NRTEMPO")),
                       static_cast<std::uint32_t>(number(u"NRPARALELO"))};
        choice.schemes.push_back(scheme);
    }
    encodingSchemes.close();
    passwordChoices.close();
    passwordChoices.open();
    // Only the first row is read. With no row, stored, current and web keep EncodingChoice's
    // defaults.
    if (!passwordChoices.eof()) {
        choice.stored = true;
        const Variant current = passwordChoices.field(u"NRVERSAOATUAL");
        choice.current = current.isNull() ? 0 : current.asInt();
        // Text that webDigestFrom cannot read falls back to Md5.
        choice.web =
            webDigestFrom(passwordChoices.fieldText(u"TPSENHAWEB")).value_or(WebDigest::Md5);
    }
    passwordChoices.close();
    choice_ = std::move(choice);
    // Pushed into the encoder at once, if one exists, so later encodings follow the newly read
    // choice.
    applyEncodingChoice();
}

void TrdmControleSenha::learnEncodingOf(std::string_view stored) {
    // markedVersion gives 0 or less for a value that carries no version mark, and such a value
    // never causes a reload.
    const int version = host::Criptografa::markedVersion(stored);
    if (version <= 0) return;
    // Also when the read at connect failed: a marked value means the store has the tables.
    if (choice_) {
        for (const host::EncodingScheme& e : choice_->schemes) {
            if (e.version == version) return;
        }
    }
    // Not guarded: a store error from this read goes to the caller of learnEncodingOf.
    loadEncodingChoice();
}

void TrdmControleSenha::applyEncodingChoice() {
    // No encoder exists yet. criptografa() calls this again right after making one, so the choice
    // is never lost.
    if (!criptografa_) return;
    // When the store's choice cannot be served on this terminal (argon2_ decides), or there is no
    // choice at all, the encoder gets no schemes and current version 0.
    if (choice_ && !choice_->refusal(argon2_)) {
        criptografa_->setSchemes(choice_->schemes, choice_->current);
    } else {
        criptografa_->setSchemes({}, 0);
    }
}

// The result of TryConnect is dropped, so a failed connect leaves the module disconnected without
// an error here.
void TrdmControleSenha::MtsDataModuleActivate() {
    (void)host::TryConnect(adcControleSenha);
}

void TrdmControleSenha::MtsDataModuleDeactivate() {
    // Disconnecting here fires neither connect hook. The next connect runs both again.
    adcControleSenha.setConnected(false);
}

// The flat discipline on top of store::Transaction: StartTrans joins an
// open transaction (whoever began it) or begins one, and CommitTrans or
// RollbackTrans ends whatever transaction is open, if any.
store::Transaction& TrdmControleSenha::currentTransaction() {
    // An open transaction is reused. One the store has already ended, through a commit or rollback
    // made elsewhere, is replaced by a fresh one.
    if (!transaction_ || !transaction_->open()) {
        transaction_.reset();  // ended: its destructor does nothing
        // join attaches to a transaction the connection already has open, or begins one when none
        // is.
        transaction_.emplace(adcControleSenha, store::Transaction::join);
    }
    return *transaction_;
}

void TrdmControleSenha::StartTrans() {
    (void)currentTransaction();
}

void TrdmControleSenha::CommitTrans() {
    // Asks the connection, not transaction_. With no open transaction this does nothing, even if
    // transaction_ still holds an ended object.
    if (!adcControleSenha.inTransaction()) return;
    // currentTransaction may wrap here a transaction begun by other code, so this ends whichever
    // transaction is open.
    currentTransaction().commit();
    // Dropped so that the next StartTrans makes a new one.
    transaction_.reset();
}

void TrdmControleSenha::RollbackTrans() {
    if (!adcControleSenha.inTransaction()) return;
    // Same path as CommitTrans: it rolls back whatever transaction the connection has open, then
    // forgets it.
    currentTransaction().rollback();
    transaction_.reset();
}

const host::Criptografa& TrdmControleSenha::criptografa() {
    // A terminal that cannot compute what the store asks for encodes nothing:
    // its values would be of another scheme, and it would take right
    // passwords for wrong ones.
    if (choice_) {
        // Checked before the encoder is made, so a refusing terminal throws the Failure and never
        // loads the site key.
        if (std::optional<Failure> refused = choice_->refusal(argon2_)) throw *refused;
    }
    if (!criptografa_) {
        // The site key is loaded once, from the file the settings name. If loading throws,
        // criptografa_ stays empty and the next call tries again.
        criptografa_.emplace(host::SiteKey::load(settings_.siteKeyFile()));
        // Needed because applyEncodingChoice returned early while no encoder existed, so the
        // choice read at connect has not reached it yet.
        applyEncodingChoice();
    }
    return *criptografa_;
}

}  // namespace cs::service
