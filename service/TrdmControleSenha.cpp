#include "service/TrdmControleSenha.h"

#include "host/Geralqel.h"
#include "host/Qel_morvane.h"
#include "service/Failure.h"
#include "store/Cp1252.h"

namespace cs::service {

using store::FieldDef;
using store::FieldType;
using store::ParamDef;
using store::ParamType;

TrdmControleSenha* rdmControleSenha = nullptr;

namespace {

ParamDef str(const char* name) {
    return {QString::fromLatin1(name), ParamType::String, 16};
}
ParamDef date(const char* name) {
    return {QString::fromLatin1(name), ParamType::DateTime, 16};
}
FieldDef field(const char* name, FieldType type, int size = 0) {
    return {QString::fromLatin1(name), type, size};
}

}  // namespace

std::vector<FieldDef> valOperadorFields() {
    static const std::vector<FieldDef> fields = {
        field("CDOPERADOR", FieldType::String, 20),  field("NMOPERADOR", FieldType::String, 20),
        field("CDSENHOPER", FieldType::String, 20),  field("HABILITADO", FieldType::String, 1),
        field("IDOPERATIVO", FieldType::String, 1),  field("DSSENHACAIXA", FieldType::String, 100),
        field("DTULTATUSENH", FieldType::DateTime),  field("IDSTATUSENHA", FieldType::String, 1),
        field("DTULTACESOPER", FieldType::DateTime),
    };
    return fields;
}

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
      policyRowCount(adcControleSenha, QStringLiteral("policyRowCount"),
                     {"SELECT COUNT(*) AS NRLINHAS FROM PARAMSENHA"}, {},
                     {{field("NRLINHAS", FieldType::Integer)}}),
      insertPolicyRow(adcControleSenha, QStringLiteral("insertPolicyRow"),
                      {"INSERT INTO PARAMSENHA (IDUTCTRLSEN) VALUES ('N')"}),
      setPolicyControl(adcControleSenha, QStringLiteral("setPolicyControl"),
                       {"UPDATE PARAMSENHA SET IDUTCTRLSEN = :P_IDUTCTRLSEN"},
                       {str("P_IDUTCTRLSEN")}),
      setPolicyPicture(adcControleSenha, QStringLiteral("setPolicyPicture"),
                       {"UPDATE PARAMSENHA SET CDPICTSENHA = :P_CDPICTSENHA"},
                       {str("P_CDPICTSENHA")}),
      // Numbers travel as their decimal text; "DOUBLE PRECISION" names the
      // floating type on both stores.
      setPolicyDepth(adcControleSenha, QStringLiteral("setPolicyDepth"),
                     {"UPDATE PARAMSENHA SET NRALTSENHREP = CAST(:P_NRALTSENHREP AS DOUBLE "
                      "PRECISION)"},
                     {str("P_NRALTSENHREP")}),
      setPolicyErrorLimit(adcControleSenha, QStringLiteral("setPolicyErrorLimit"),
                          {"UPDATE PARAMSENHA SET NRERROSENHA = CAST(:P_NRERROSENHA AS DOUBLE "
                           "PRECISION)"},
                          {str("P_NRERROSENHA")}),
      setPolicyExpiryDays(adcControleSenha, QStringLiteral("setPolicyExpiryDays"),
                          {"UPDATE PARAMSENHA SET NRDIASEXPSEN = CAST(:P_NRDIASEXPSEN AS DOUBLE "
                           "PRECISION)"},
                          {str("P_NRDIASEXPSEN")}),
      setPolicyWarningDays(adcControleSenha, QStringLiteral("setPolicyWarningDays"),
                           {"UPDATE PARAMSENHA SET NRDIASAVISO = CAST(:P_NRDIASAVISO AS DOUBLE "
                            "PRECISION)"},
                           {str("P_NRDIASAVISO")}),
      setPolicyIdleMinutes(adcControleSenha, QStringLiteral("setPolicyIdleMinutes"),
                           {"UPDATE PARAMSENHA SET QTMINSISINA = CAST(:P_QTMINSISINA AS DOUBLE "
                            "PRECISION)"},
                           {str("P_QTMINSISINA")}),
      operatorRow(adcControleSenha, QStringLiteral("operatorRow"),
                  {"SELECT CDOPERADOR, CDSENHOPER, IDSTATUSENHA FROM OPERADOR",
                   "WHERE CDOPERADOR = :P_CDOPERADOR"},
                  {str("P_CDOPERADOR")},
                  {{field("CDOPERADOR", FieldType::String)},
                   {field("CDSENHOPER", FieldType::String)},
                   {field("IDSTATUSENHA", FieldType::String)}}),
      lockedOperatorRow(adcControleSenha, QStringLiteral("lockedOperatorRow"),
                        {"SELECT CDOPERADOR, CDSENHOPER, IDSTATUSENHA FROM OPERADOR",
                         "WHERE CDOPERADOR = :P_CDOPERADOR", "FOR UPDATE"},
                        {str("P_CDOPERADOR")},
                        {{field("CDOPERADOR", FieldType::String)},
                         {field("CDSENHOPER", FieldType::String)},
                         {field("IDSTATUSENHA", FieldType::String)}}),
      operatorPasswordMark(
          adcControleSenha, QStringLiteral("operatorPasswordMark"),
          {"SELECT CDSENHOPER, DTULTATUSENH FROM OPERADOR", "WHERE CDOPERADOR = :P_CDOPERADOR"},
          {str("P_CDOPERADOR")},
          {{field("CDSENHOPER", FieldType::String)}, {field("DTULTATUSENH", FieldType::DateTime)}}),
      passwordsReplacedSince(adcControleSenha, QStringLiteral("passwordsReplacedSince"),
                             {"SELECT CDSENHALT FROM CONTROLSENHA",
                              "WHERE CDOPERADOR = :P_CDOPERADOR AND DTALTSENHA > :P_DESDE"},
                             {str("P_CDOPERADOR"), date("P_DESDE")},
                             {{field("CDSENHALT", FieldType::String)}}),
      unblockOperatorRow(adcControleSenha, QStringLiteral("unblockOperatorRow"),
                         {"UPDATE OPERADOR SET IDSTATUSENHA = 'A', IDATUOPERADOR = 'A'",
                          "WHERE CDOPERADOR = :P_CDOPERADOR"},
                         {str("P_CDOPERADOR")}),
      insertEvent(adcControleSenha, QStringLiteral("insertEvent"),
                  {"INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, "
                   "NMUSUARIOSO, DSDETALHE)",
                   "VALUES (:P_CDOPERADOR, :P_DTEVENTO, :P_TPEVENTO, :P_NMTERMINAL, "
                   ":P_NMUSUARIOSO, :P_DSDETALHE)"},
                  {str("P_CDOPERADOR"), date("P_DTEVENTO"), str("P_TPEVENTO"), str("P_NMTERMINAL"),
                   str("P_NMUSUARIOSO"), str("P_DSDETALHE")}),
      wrongAttemptCount(adcControleSenha, QStringLiteral("wrongAttemptCount"),
                        {"SELECT COUNT(*) AS NRTENTATIVAS FROM EVENTOSENHA",
                         "WHERE CDOPERADOR = :P_CDOPERADOR AND TPEVENTO = 'wrong-password'",
                         "AND NREVENTO > (SELECT COALESCE(MAX(NREVENTO), 0) FROM EVENTOSENHA",
                         "                WHERE CDOPERADOR = :P_CDOPERADOR2",
                         "                AND TPEVENTO IN ('changed', 'reset', 'unblocked'))"},
                        {str("P_CDOPERADOR"), str("P_CDOPERADOR2")},
                        {{field("NRTENTATIVAS", FieldType::Integer)}}),
      events(adcControleSenha, QStringLiteral("events"),
             {"SELECT NREVENTO, CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, NMUSUARIOSO, "
              "DSDETALHE",
              "FROM EVENTOSENHA", "WHERE (:P_TODOS = 'S' OR CDOPERADOR = :P_CDOPERADOR)",
              "AND DTEVENTO >= :P_DESDE", "ORDER BY NREVENTO DESC",
              "LIMIT CAST(:P_LIMITE AS INTEGER)"},
             {str("P_TODOS"), str("P_CDOPERADOR"), date("P_DESDE"), str("P_LIMITE")},
             {{field("NREVENTO", FieldType::Float)},
              {field("CDOPERADOR", FieldType::String, 12)},
              {field("DTEVENTO", FieldType::DateTime)},
              {field("TPEVENTO", FieldType::String, 20)},
              {field("NMTERMINAL", FieldType::String, 64)},
              {field("NMUSUARIOSO", FieldType::String, 64)},
              {field("DSDETALHE", FieldType::String, 100)}}),
      storeClock(adcControleSenha, QStringLiteral("storeClock"),
                 {"SELECT CAST(LOCALTIMESTAMP AS TIMESTAMP(3)) AS AGORA"}, {},
                 {{field("AGORA", FieldType::DateTime)}}),
      siteKeyFingerprint(adcControleSenha, QStringLiteral("siteKeyFingerprint"),
                         {"SELECT DSIMPRESSAO FROM CHAVESITE WHERE IDCHAVESITE = 1"}, {},
                         {{field("DSIMPRESSAO", FieldType::String)}}),
      insertSiteKeyFingerprint(
          adcControleSenha, QStringLiteral("insertSiteKeyFingerprint"),
          {"INSERT INTO CHAVESITE (IDCHAVESITE, DSIMPRESSAO)", "VALUES (1, :P_DSIMPRESSAO)"},
          {str("P_DSIMPRESSAO")}),
      operatorCount(adcControleSenha, QStringLiteral("operatorCount"),
                    {"SELECT COUNT(*) AS NROPERADORES FROM OPERADOR"}, {},
                    {{field("NROPERADORES", FieldType::Integer)}}),
      displayColumnsSqlite(
          adcControleSenha, QStringLiteral("adqValoper"),
          {"SELECT hex(OP.NMOPERADOR) AS NMOPERADOR, hex(GR.DSSENHACAIXA) AS "
           "DSSENHACAIXA",
           "FROM OPERADOR OP, OPERGRUPOP OG, GRUPOPER GR", "WHERE (OP.CDOPERADOR = :P_CDOPERADOR)",
           "AND (OP.CDOPERADOR = OG.CDOPERADOR) AND (OG.CDGRUPOPER = "
           "GR.CDGRUPOPER)"},
          {str("P_CDOPERADOR")},
          {{field("NMOPERADOR", FieldType::String)}, {field("DSSENHACAIXA", FieldType::String)}}),
      displayColumnsPostgres(
          adcControleSenha, QStringLiteral("adqValoper"),
          {"SELECT encode(convert_to(OP.NMOPERADOR, 'UTF8'), 'hex') AS NMOPERADOR,",
           "       encode(convert_to(GR.DSSENHACAIXA, 'UTF8'), 'hex') AS DSSENHACAIXA",
           "FROM OPERADOR OP, OPERGRUPOP OG, GRUPOPER GR", "WHERE (OP.CDOPERADOR = :P_CDOPERADOR)",
           "AND (OP.CDOPERADOR = OG.CDOPERADOR) AND (OG.CDGRUPOPER = GR.CDGRUPOPER)"},
          {str("P_CDOPERADOR")},
          {{field("NMOPERADOR", FieldType::String)}, {field("DSSENHACAIXA", FieldType::String)}}),
      insertPasswordChoices(adcControleSenha, QStringLiteral("insertPasswordChoices"),
                            {"INSERT INTO CONFIGSENHA (IDCONFIGSENHA, NRVERSAOATUAL, TPSENHAWEB)",
                             "VALUES (1, 0, 'md5')"}),
      setCurrentEncoding(adcControleSenha, QStringLiteral("setCurrentEncoding"),
                         {"UPDATE CONFIGSENHA SET NRVERSAOATUAL = CAST(:P_NRVERSAOATUAL AS "
                          "INTEGER)",
                          "WHERE IDCONFIGSENHA = 1"},
                         {str("P_NRVERSAOATUAL")}),
      setWebDigestKind(
          adcControleSenha, QStringLiteral("setWebDigestKind"),
          {"UPDATE CONFIGSENHA SET TPSENHAWEB = :P_TPSENHAWEB WHERE IDCONFIGSENHA = 1"},
          {str("P_TPSENHAWEB")}),
      insertEncodingScheme(
          adcControleSenha, QStringLiteral("insertEncodingScheme"),
          {"INSERT INTO ESQUEMASENHA (NRVERSAO, DSESQUEMA, NRMEMORIA, NRTEMPO, NRPARALELO)",
           "VALUES (CAST(:P_NRVERSAO AS INTEGER), 'argon2id', CAST(:P_NRMEMORIA AS INTEGER),",
           "        CAST(:P_NRTEMPO AS INTEGER), CAST(:P_NRPARALELO AS INTEGER))"},
          {str("P_NRVERSAO"), str("P_NRMEMORIA"), str("P_NRTEMPO"), str("P_NRPARALELO")}),
      deleteWebDigest(adcControleSenha, QStringLiteral("deleteWebDigest"),
                      {"DELETE FROM SENHAWEB WHERE CDOPERADOR = :P_CDOPERADOR"},
                      {str("P_CDOPERADOR")}),
      insertWebDigest(adcControleSenha, QStringLiteral("insertWebDigest"),
                      {"INSERT INTO SENHAWEB (CDOPERADOR, DSSENHAWEB)",
                       "VALUES (:P_CDOPERADOR, :P_DSSENHAWEB)"},
                      {str("P_CDOPERADOR"), str("P_DSSENHAWEB")}),
      // A marked value names its version in its third character.
      operatorEncodingCounts(
          adcControleSenha, QStringLiteral("operatorEncodingCounts"),
          {"SELECT CASE WHEN CDSENHOPER IS NULL OR CDSENHOPER = '' THEN '-'",
           "            WHEN CDSENHOPER LIKE '$A%' THEN SUBSTR(CDSENHOPER, 3, 1)",
           "            ELSE '0' END AS NRVERSAO,", "       CAST(COUNT(*) AS INTEGER) AS NRVALORES",
           "FROM OPERADOR GROUP BY 1 ORDER BY 1"},
          {}, {{field("NRVERSAO", FieldType::String)}, {field("NRVALORES", FieldType::Integer)}}),
      historyEncodingCounts(
          adcControleSenha, QStringLiteral("historyEncodingCounts"),
          {"SELECT CASE WHEN CDSENHALT IS NULL OR CDSENHALT = '' THEN '-'",
           "            WHEN CDSENHALT LIKE '$A%' THEN SUBSTR(CDSENHALT, 3, 1)",
           "            ELSE '0' END AS NRVERSAO,", "       CAST(COUNT(*) AS INTEGER) AS NRVALORES",
           "FROM CONTROLSENHA GROUP BY 1 ORDER BY 1"},
          {}, {{field("NRVERSAO", FieldType::String)}, {field("NRVALORES", FieldType::Integer)}}),
      webDigestCounts(
          adcControleSenha, QStringLiteral("webDigestCounts"),
          {"SELECT (SELECT CAST(COUNT(*) AS INTEGER) FROM OPERADOR",
           "        WHERE CDSENHAOPERWEB IS NOT NULL AND CDSENHAOPERWEB <> '') AS NRMD5,",
           "       (SELECT CAST(COUNT(*) AS INTEGER) FROM SENHAWEB) AS NRARGON2,",
           "       (SELECT CAST(COUNT(*) AS INTEGER) FROM OPERADOR) AS NROPERADORES"},
          {},
          {{field("NRMD5", FieldType::Integer)},
           {field("NRARGON2", FieldType::Integer)},
           {field("NROPERADORES", FieldType::Integer)}}),
      // The trail's lookups go through its index (operator, kind, number).
      operatorSituation(
          adcControleSenha, QStringLiteral("operatorSituation"),
          {"SELECT OP.IDSTATUSENHA, OP.DTULTATUSENH,",
           "  CASE WHEN (SELECT MAX(E.NREVENTO) FROM EVENTOSENHA E",
           "             WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = 'reset')",
           "          > COALESCE((SELECT MAX(E.NREVENTO) FROM EVENTOSENHA E",
           "             WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = 'changed'), 0)",
           "  THEN 'S' ELSE 'N' END AS IDTROCAOBRIGATORIA,",
           "  (SELECT COUNT(*) FROM EVENTOSENHA E",
           "   WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = 'wrong-password'",
           "   AND E.NREVENTO > (SELECT COALESCE(MAX(L.NREVENTO), 0) FROM EVENTOSENHA L",
           "                     WHERE L.CDOPERADOR = OP.CDOPERADOR",
           "                     AND L.TPEVENTO IN ('changed', 'reset', 'unblocked')))",
           "    AS NRTENTATIVAS,", "  PS.NRDIASEXPSEN, PS.NRDIASAVISO, PS.NRERROSENHA",
           "FROM OPERADOR OP LEFT JOIN",
           "  (SELECT NRDIASEXPSEN, NRDIASAVISO, NRERROSENHA FROM PARAMSENHA LIMIT 1) PS ON 1 = 1",
           "WHERE OP.CDOPERADOR = :P_CDOPERADOR"},
          {str("P_CDOPERADOR")},
          {{field("IDSTATUSENHA", FieldType::String)},
           {field("DTULTATUSENH", FieldType::DateTime)},
           {field("IDTROCAOBRIGATORIA", FieldType::String)},
           {field("NRTENTATIVAS", FieldType::Integer)},
           {field("NRDIASEXPSEN", FieldType::Float)},
           {field("NRDIASAVISO", FieldType::Float)},
           {field("NRERROSENHA", FieldType::Float)}}),
      blockedOperatorList(
          adcControleSenha, QStringLiteral("blockedOperatorList"),
          {"SELECT CDOPERADOR, DTULTATUSENH FROM OPERADOR",
           "WHERE IDSTATUSENHA = 'I' ORDER BY CDOPERADOR"},
          {},
          {{field("CDOPERADOR", FieldType::String)}, {field("DTULTATUSENH", FieldType::DateTime)}}),
      // Through the index on the date of change: only the rows in range are read.
      expiringOperatorList(
          adcControleSenha, QStringLiteral("expiringOperatorList"),
          {"SELECT OP.CDOPERADOR, OP.IDSTATUSENHA, OP.DTULTATUSENH,",
           "  CASE WHEN (SELECT MAX(E.NREVENTO) FROM EVENTOSENHA E",
           "             WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = 'reset')",
           "          > COALESCE((SELECT MAX(E.NREVENTO) FROM EVENTOSENHA E",
           "             WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = 'changed'), 0)",
           "  THEN 'S' ELSE 'N' END AS IDTROCAOBRIGATORIA", "FROM OPERADOR OP",
           "WHERE OP.DTULTATUSENH <= :P_LIMITE", "ORDER BY OP.DTULTATUSENH, OP.CDOPERADOR"},
          {date("P_LIMITE")},
          {{field("CDOPERADOR", FieldType::String)},
           {field("IDSTATUSENHA", FieldType::String)},
           {field("DTULTATUSENH", FieldType::DateTime)},
           {field("IDTROCAOBRIGATORIA", FieldType::String)}}),
      settings_(std::move(settings)) {
    adcControleSenha.beforeConnect = [this](store::Connection& c) {
        adcControleSenhaBeforeConnect(c);
    };
    adcControleSenha.afterConnect = [this](store::Connection& c) {
        adcControleSenhaAfterConnect(c);
    };
}

TrdmControleSenha::~TrdmControleSenha() {
    adcControleSenha.beforeConnect = nullptr;
    adcControleSenha.afterConnect = nullptr;
}

void TrdmControleSenha::adcControleSenhaBeforeConnect(store::Connection& sender) {
    sender.setConnectionString(cp1252::toUnicode(host::_GetStringConexQel(settings_, {})));
}

void TrdmControleSenha::adcControleSenhaAfterConnect(store::Connection& sender) {
    host::SetADODBSession(sender);
    // Every terminal encodes as its store says; a store without the tables
    // (being created, or made by an earlier version) is told of by whoever
    // checks its site key.
    try {
        loadEncodingChoice();
    } catch (const store::Error&) {
        choice_.reset();
    }
}

void TrdmControleSenha::loadEncodingChoice() {
    // Statements of their own, given back when read: a session that reads
    // the choice at connect keeps no statement prepared for it.
    store::Query encodingSchemes(
        adcControleSenha, QStringLiteral("encodingSchemes"),
        {"SELECT NRVERSAO, NRMEMORIA, NRTEMPO, NRPARALELO",
         "FROM ESQUEMASENHA WHERE DSESQUEMA = 'argon2id'", "ORDER BY NRVERSAO"},
        {},
        {{field("NRVERSAO", FieldType::Integer)},
         {field("NRMEMORIA", FieldType::Integer)},
         {field("NRTEMPO", FieldType::Integer)},
         {field("NRPARALELO", FieldType::Integer)}});
    store::Query passwordChoices(
        adcControleSenha, QStringLiteral("passwordChoices"),
        {"SELECT NRVERSAOATUAL, TPSENHAWEB FROM CONFIGSENHA WHERE IDCONFIGSENHA = 1"}, {},
        {{field("NRVERSAOATUAL", FieldType::Integer)}, {field("TPSENHAWEB", FieldType::String)}});
    EncodingChoice choice;
    encodingSchemes.open();
    for (; !encodingSchemes.eof(); encodingSchemes.next()) {
        const auto number = [&](QStringView name) {
            const Variant v = encodingSchemes.field(name);
            return v.isNull() ? 0 : v.asInt();
        };
        host::EncodingScheme scheme;
        scheme.version = number(u"NRVERSAO");
        scheme.cost = {static_cast<std::uint32_t>(number(u"NRMEMORIA")),
                       static_cast<std::uint32_t>(number(u"NRTEMPO")),
                       static_cast<std::uint32_t>(number(u"NRPARALELO"))};
        choice.schemes.push_back(scheme);
    }
    encodingSchemes.close();
    passwordChoices.close();
    passwordChoices.open();
    if (!passwordChoices.eof()) {
        choice.stored = true;
        const Variant current = passwordChoices.field(u"NRVERSAOATUAL");
        choice.current = current.isNull() ? 0 : current.asInt();
        choice.web =
            webDigestFrom(passwordChoices.fieldText(u"TPSENHAWEB")).value_or(WebDigest::Md5);
    }
    passwordChoices.close();
    choice_ = std::move(choice);
    applyEncodingChoice();
}

void TrdmControleSenha::learnEncodingOf(std::string_view stored) {
    const int version = host::Criptografa::markedVersion(stored);
    if (version <= 0) return;
    // Also when the read at connect failed: a marked value means the store has the tables.
    if (choice_) {
        for (const host::EncodingScheme& e : choice_->schemes) {
            if (e.version == version) return;
        }
    }
    loadEncodingChoice();
}

void TrdmControleSenha::applyEncodingChoice() {
    if (!criptografa_) return;
    if (choice_ && !choice_->refusal(argon2_)) {
        criptografa_->setSchemes(choice_->schemes, choice_->current);
    } else {
        criptografa_->setSchemes({}, 0);
    }
}

void TrdmControleSenha::MtsDataModuleActivate() {
    (void)host::TryConnect(adcControleSenha);
}

void TrdmControleSenha::MtsDataModuleDeactivate() {
    adcControleSenha.setConnected(false);
}

// The flat discipline on top of store::Transaction: StartTrans joins an
// open transaction (whoever began it) or begins one, and CommitTrans or
// RollbackTrans ends whatever transaction is open, if any.
store::Transaction& TrdmControleSenha::currentTransaction() {
    if (!transaction_ || !transaction_->open()) {
        transaction_.reset();  // ended: its destructor does nothing
        transaction_.emplace(adcControleSenha, store::Transaction::join);
    }
    return *transaction_;
}

void TrdmControleSenha::StartTrans() {
    (void)currentTransaction();
}

void TrdmControleSenha::CommitTrans() {
    if (!adcControleSenha.inTransaction()) return;
    currentTransaction().commit();
    transaction_.reset();
}

void TrdmControleSenha::RollbackTrans() {
    if (!adcControleSenha.inTransaction()) return;
    currentTransaction().rollback();
    transaction_.reset();
}

const host::Criptografa& TrdmControleSenha::criptografa() {
    // A terminal that cannot compute what the store asks for encodes nothing:
    // its values would be of another scheme, and it would take right
    // passwords for wrong ones.
    if (choice_) {
        if (const std::optional<std::string> why = choice_->refusal(argon2_)) throw Failure(*why);
    }
    if (!criptografa_) {
        criptografa_.emplace(host::SiteKey::load(settings_.siteKeyFile()));
        applyEncodingChoice();
    }
    return *criptografa_;
}

}  // namespace cs::service
