/*
 * Builds the SQL statements of the store layer as StatementText values. Each value holds a name
 * used when a failure is reported, and either a fixed text or a builder that takes the store's
 * Capabilities and returns text. It also holds the bound parameters, declared with str or date,
 * and the result columns, declared with field. Fixed texts are joined from CRLF-separated lines by
 * lines, while capability-dependent ones splice in text from limitClause, lockRowClause,
 * serverClockExpression or utf8HexExpression. Numbers travel as string parameters and are
 * converted by CAST inside the SQL. Several reads share the disabled mark, the forced-change flag
 * and the wrong-attempt count, all derived from EVENTOSENHA and OPERDESATIVADO.
 */
#include "store/StatementTexts.h"

#include <QStringList>

#include "store/SqlDialect.h"

namespace cs::store::texts {
namespace {

using store::defs::date;
using store::defs::field;
using store::defs::str;
// Joins the literal lines with CRLF and adds no break after the last one, so any caller that
// appends more text must add its own separator, as newestPasswords and events do before their
// limit clause. Each byte is read as Latin-1, so the literals have to stay within that range.
QString lines(std::initializer_list<const char*> text) {
    QStringList parts;
    for (const char* l : text) parts << QString::fromLatin1(l);
    return parts.join(QStringLiteral("\r\n"));
}

// The disabled mark is a table of its own beside the row.
QString operatorRowText() {
    // The disabled mark is derived rather than stored: EXISTS gives 'S' when at least one
    // OPERDESATIVADO row names the operator and 'N' otherwise, so duplicate rows there never
    // multiply the result rows.
    return lines({"SELECT CDOPERADOR, CDSENHOPER, IDSTATUSENHA,",
                  "  CASE WHEN EXISTS (SELECT 1 FROM OPERDESATIVADO D",
                  "                    WHERE D.CDOPERADOR = OPERADOR.CDOPERADOR)",
                  "  THEN 'S' ELSE 'N' END AS IDDESATIVADO",
                  "FROM OPERADOR WHERE CDOPERADOR = :P_CDOPERADOR"});
}

// Whether the operator's newest reset is newer than its newest change, its
// wrong attempts since the last change, reset or unblock, and its disabled
// mark: what a situation is made of beside the row and the policy.
const char* const kSituationColumns[] = {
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
    "    AS NRTENTATIVAS,",
    "  CASE WHEN EXISTS (SELECT 1 FROM OPERDESATIVADO D WHERE D.CDOPERADOR = OP.CDOPERADOR)",
    "  THEN 'S' ELSE 'N' END AS IDDESATIVADO"};

// Joins kSituationColumns with CRLF the way lines does, looping over the array because an
// initializer_list cannot be formed from it. The columns refer to OP.CDOPERADOR, so every
// statement splicing them in must alias OPERADOR as OP. They end without a comma. Forced-change
// example: a reset numbered 7 after a change numbered 5 gives 'S', and a later change numbered 9
// gives 'N'. A reset with no change compares against the COALESCE floor of 0 and gives 'S'. With
// no reset, MAX is NULL and the CASE falls to 'N'.
QString situationColumns() {
    QStringList parts;
    // Attempt-count example: wrong-password events 1 and 2, an unblocked event 3 and a
    // wrong-password event 4 give NRTENTATIVAS 1, since only numbers above 3 count. With no
    // changed, reset or unblocked event the floor is 0, so every wrong-password event counts.
    for (const char* l : kSituationColumns) parts << QString::fromLatin1(l);
    return parts.join(QStringLiteral("\r\n"));
}

}  // namespace

// Counts PARAMSENHA rows. The setPolicy updates carry no WHERE and insertPolicyRow adds a further
// row each time it runs, so this count is what tells whether a policy row already exists.
StatementText policyRowCount() {
    return {QStringLiteral("policyRowCount"),
            lines({"SELECT COUNT(*) AS NRLINHAS FROM PARAMSENHA"}),
            nullptr,
            {},
            {{field("NRLINHAS", FieldType::Integer)}}};
}

// Adds a row with only IDUTCTRLSEN given, as 'N'; every other column gets whatever the table
// declares for an omitted column.
StatementText insertPolicyRow() {
    return {QStringLiteral("insertPolicyRow"),
            lines({"INSERT INTO PARAMSENHA (IDUTCTRLSEN) VALUES ('N')"}),
            nullptr,
            {},
            {}};
}

// No WHERE clause: every PARAMSENHA row takes the new value, so with two rows present both change,
// and with none nothing is written.
StatementText setPolicyControl() {
    return {QStringLiteral("setPolicyControl"),
            lines({"UPDATE PARAMSENHA SET IDUTCTRLSEN = :P_IDUTCTRLSEN"}),
            nullptr,
            {str("P_IDUTCTRLSEN")},
            {}};
}

StatementText setPolicyPicture() {
    return {QStringLiteral("setPolicyPicture"),
            lines({"UPDATE PARAMSENHA SET CDPICTSENHA = :P_CDPICTSENHA"}),
            nullptr,
            {str("P_CDPICTSENHA")},
            {}};
}

// Numbers travel as their decimal text; "DOUBLE PRECISION" names the
// floating type on both stores.
StatementText setPolicyDepth() {
    return {QStringLiteral("setPolicyDepth"),
            lines({"UPDATE PARAMSENHA SET NRALTSENHREP = CAST(:P_NRALTSENHREP AS DOUBLE "
                   "PRECISION)"}),
            nullptr,
            {str("P_NRALTSENHREP")},
            {}};
}

// Same pattern as setPolicyDepth: the caller's decimal text is converted by the store's CAST, and
// the update again reaches every policy row.
StatementText setPolicyErrorLimit() {
    return {QStringLiteral("setPolicyErrorLimit"),
            lines({"UPDATE PARAMSENHA SET NRERROSENHA = CAST(:P_NRERROSENHA AS DOUBLE "
                   "PRECISION)"}),
            nullptr,
            {str("P_NRERROSENHA")},
            {}};
}

StatementText setPolicyExpiryDays() {
    return {QStringLiteral("setPolicyExpiryDays"),
            lines({"UPDATE PARAMSENHA SET NRDIASEXPSEN = CAST(:P_NRDIASEXPSEN AS DOUBLE "
                   "PRECISION)"}),
            nullptr,
            {str("P_NRDIASEXPSEN")},
            {}};
}

StatementText setPolicyWarningDays() {
    return {QStringLiteral("setPolicyWarningDays"),
            lines({"UPDATE PARAMSENHA SET NRDIASAVISO = CAST(:P_NRDIASAVISO AS DOUBLE "
                   "PRECISION)"}),
            nullptr,
            {str("P_NRDIASAVISO")},
            {}};
}

StatementText setPolicyIdleMinutes() {
    return {QStringLiteral("setPolicyIdleMinutes"),
            lines({"UPDATE PARAMSENHA SET QTMINSISINA = CAST(:P_QTMINSISINA AS DOUBLE "
                   "PRECISION)"}),
            nullptr,
            {str("P_QTMINSISINA")},
            {}};
}

// Declares four result columns in select order, the last computed inside operatorRowText.
// lockedOperatorRow starts from this value, so any change to the parameter or fields here carries
// over to it.
StatementText operatorRow() {
    return {QStringLiteral("operatorRow"),
            operatorRowText(),
            nullptr,
            {str("P_CDOPERADOR")},
            {{field("CDOPERADOR", FieldType::String)},
             {field("CDSENHOPER", FieldType::String)},
             {field("IDSTATUSENHA", FieldType::String)},
             {field("IDDESATIVADO", FieldType::String)}}};
}

// Reads the stored value and DTULTATUSENH for one operator. An unknown code returns no row rather
// than NULL columns.
StatementText operatorPasswordMark() {
    return {
        QStringLiteral("operatorPasswordMark"),
        lines(
            {"SELECT CDSENHOPER, DTULTATUSENH FROM OPERADOR", "WHERE CDOPERADOR = :P_CDOPERADOR"}),
        nullptr,
        {str("P_CDOPERADOR")},
        {{field("CDSENHOPER", FieldType::String)}, {field("DTULTATUSENH", FieldType::DateTime)}}};
}

// Strictly later than P_DESDE: a history row dated exactly at that instant is left out, unlike
// recentPasswords, which uses >=.
StatementText passwordsReplacedSince() {
    return {QStringLiteral("passwordsReplacedSince"),
            lines({"SELECT CDSENHALT FROM CONTROLSENHA",
                   "WHERE CDOPERADOR = :P_CDOPERADOR AND DTALTSENHA > :P_DESDE"}),
            nullptr,
            {str("P_CDOPERADOR"), date("P_DESDE")},
            {{field("CDSENHALT", FieldType::String)}}};
}

// Sets both IDSTATUSENHA and IDATUOPERADOR to 'A' but writes no event. The attempt count only
// restarts after an 'unblocked' event, so that event has to be written separately through
// insertEvent.
StatementText unblockOperatorRow() {
    return {QStringLiteral("unblockOperatorRow"),
            lines({"UPDATE OPERADOR SET IDSTATUSENHA = 'A', IDATUOPERADOR = 'A'",
                   "WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {}};
}

// NREVENTO is not in the column list, so the store assigns it. The attempt count, the
// forced-change flag and expiringOperatorList order events by that number rather than by DTEVENTO,
// so they rely on it rising with each insert.
StatementText insertEvent() {
    return {QStringLiteral("insertEvent"),
            lines({"INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, "
                   "NMUSUARIOSO, DSDETALHE)",
                   "VALUES (:P_CDOPERADOR, :P_DTEVENTO, :P_TPEVENTO, :P_NMTERMINAL, "
                   ":P_NMUSUARIOSO, :P_DSDETALHE)"}),
            nullptr,
            {str("P_CDOPERADOR"), date("P_DTEVENTO"), str("P_TPEVENTO"), str("P_NMTERMINAL"),
             str("P_NMUSUARIOSO"), str("P_DSDETALHE")},
            {}};
}

// Same count as NRTENTATIVAS in the situation columns, for a single operator named twice.
// P_CDOPERADOR and P_CDOPERADOR2 must carry the same code, or one operator's wrong attempts are
// measured against another operator's last change, reset or unblock.
StatementText wrongAttemptCount() {
    return {QStringLiteral("wrongAttemptCount"),
            lines({"SELECT COUNT(*) AS NRTENTATIVAS FROM EVENTOSENHA",
                   "WHERE CDOPERADOR = :P_CDOPERADOR AND TPEVENTO = 'wrong-password'",
                   "AND NREVENTO > (SELECT COALESCE(MAX(NREVENTO), 0) FROM EVENTOSENHA",
                   "                WHERE CDOPERADOR = :P_CDOPERADOR2",
                   "                AND TPEVENTO IN ('changed', 'reset', 'unblocked'))"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDOPERADOR2")},
            {{field("NRTENTATIVAS", FieldType::Integer)}}};
}

// Reads the row keyed 1, the same key insertSiteKeyFingerprint writes, so this returns no row
// until that insert has run.
StatementText siteKeyFingerprint() {
    return {QStringLiteral("siteKeyFingerprint"),
            lines({"SELECT DSIMPRESSAO FROM CHAVESITE WHERE IDCHAVESITE = 1"}),
            nullptr,
            {},
            {{field("DSIMPRESSAO", FieldType::String)}}};
}

StatementText insertSiteKeyFingerprint() {
    return {
        QStringLiteral("insertSiteKeyFingerprint"),
        lines({"INSERT INTO CHAVESITE (IDCHAVESITE, DSIMPRESSAO)", "VALUES (1, :P_DSIMPRESSAO)"}),
        nullptr,
        {str("P_DSIMPRESSAO")},
        {}};
}

StatementText operatorCount() {
    return {QStringLiteral("operatorCount"),
            lines({"SELECT COUNT(*) AS NROPERADORES FROM OPERADOR"}),
            nullptr,
            {},
            {{field("NROPERADORES", FieldType::Integer)}}};
}

// Writes the fixed row 1 with version 0 and 'md5'. setCurrentEncoding, setWebDigestKind and
// passwordChoices all address only row 1, so they find or change nothing until this insert has
// run.
StatementText insertPasswordChoices() {
    return {QStringLiteral("insertPasswordChoices"),
            lines({"INSERT INTO CONFIGSENHA (IDCONFIGSENHA, NRVERSAOATUAL, TPSENHAWEB)",
                   "VALUES (1, 0, 'md5')"}),
            nullptr,
            {},
            {}};
}

// The version arrives as text and is cast to INTEGER, unlike the policy numbers, which are cast to
// DOUBLE PRECISION.
StatementText setCurrentEncoding() {
    return {QStringLiteral("setCurrentEncoding"),
            lines({"UPDATE CONFIGSENHA SET NRVERSAOATUAL = CAST(:P_NRVERSAOATUAL AS "
                   "INTEGER)",
                   "WHERE IDCONFIGSENHA = 1"}),
            nullptr,
            {str("P_NRVERSAOATUAL")},
            {}};
}

StatementText setWebDigestKind() {
    return {QStringLiteral("setWebDigestKind"),
            lines({"UPDATE CONFIGSENHA SET TPSENHAWEB = :P_TPSENHAWEB WHERE IDCONFIGSENHA = 1"}),
            nullptr,
            {str("P_TPSENHAWEB")},
            {}};
}

// DSESQUEMA is written as 'argon2id', the same value encodingSchemes filters on. The four numbers
// arrive as text and are each cast to INTEGER.
StatementText insertEncodingScheme() {
    return {
        QStringLiteral("insertEncodingScheme"),
        lines({"INSERT INTO ESQUEMASENHA (NRVERSAO, DSESQUEMA, NRMEMORIA, NRTEMPO, NRPARALELO)",
               "VALUES (CAST(:P_NRVERSAO AS INTEGER), 'argon2id', CAST(:P_NRMEMORIA AS INTEGER),",
               "        CAST(:P_NRTEMPO AS INTEGER), CAST(:P_NRPARALELO AS INTEGER))"}),
        nullptr,
        {str("P_NRVERSAO"), str("P_NRMEMORIA"), str("P_NRTEMPO"), str("P_NRPARALELO")},
        {}};
}

// Removes every SENHAWEB row of the operator. Run before insertWebDigest, it leaves that operator
// with only the newly inserted row.
StatementText deleteWebDigest() {
    return {QStringLiteral("deleteWebDigest"),
            lines({"DELETE FROM SENHAWEB WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {}};
}

StatementText insertWebDigest() {
    return {QStringLiteral("insertWebDigest"),
            lines({"INSERT INTO SENHAWEB (CDOPERADOR, DSSENHAWEB)",
                   "VALUES (:P_CDOPERADOR, :P_DSSENHAWEB)"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_DSSENHAWEB")},
            {}};
}

// A marked value names its version in its third character.
StatementText operatorEncodingCounts() {
    // Groups OPERADOR by a label: '-' for a NULL or empty value, the third character for a value
    // starting '$A', and '0' for anything else. GROUP BY 1 and ORDER BY 1 refer to that first
    // select column. Example: three '$A2' values, one plain value and one NULL give ('-', 1),
    // ('0', 1), ('2', 3), sorted as text.
    return {QStringLiteral("operatorEncodingCounts"),
            lines({"SELECT CASE WHEN CDSENHOPER IS NULL OR CDSENHOPER = '' THEN '-'",
                   "            WHEN CDSENHOPER LIKE '$A%' THEN SUBSTR(CDSENHOPER, 3, 1)",
                   "            ELSE '0' END AS NRVERSAO,",
                   "       CAST(COUNT(*) AS INTEGER) AS NRVALORES",
                   "FROM OPERADOR GROUP BY 1 ORDER BY 1"}),
            nullptr,
            {},
            {{field("NRVERSAO", FieldType::String)}, {field("NRVALORES", FieldType::Integer)}}};
}

// Same labelling as operatorEncodingCounts, applied to CONTROLSENHA's history values, so the two
// result sets line up label by label.
StatementText historyEncodingCounts() {
    return {QStringLiteral("historyEncodingCounts"),
            lines({"SELECT CASE WHEN CDSENHALT IS NULL OR CDSENHALT = '' THEN '-'",
                   "            WHEN CDSENHALT LIKE '$A%' THEN SUBSTR(CDSENHALT, 3, 1)",
                   "            ELSE '0' END AS NRVERSAO,",
                   "       CAST(COUNT(*) AS INTEGER) AS NRVALORES",
                   "FROM CONTROLSENHA GROUP BY 1 ORDER BY 1"}),
            nullptr,
            {},
            {{field("NRVERSAO", FieldType::String)}, {field("NRVALORES", FieldType::Integer)}}};
}

// Always returns exactly one row of three independent subquery counts. NRMD5 counts operators with
// a non-empty CDSENHAOPERWEB, NRARGON2 counts SENHAWEB rows and NROPERADORES counts all operators.
// One operator can be counted in both of the first two.
StatementText webDigestCounts() {
    return {QStringLiteral("webDigestCounts"),
            lines({"SELECT (SELECT CAST(COUNT(*) AS INTEGER) FROM OPERADOR",
                   "        WHERE CDSENHAOPERWEB IS NOT NULL AND CDSENHAOPERWEB <> '') AS NRMD5,",
                   "       (SELECT CAST(COUNT(*) AS INTEGER) FROM SENHAWEB) AS NRARGON2,",
                   "       (SELECT CAST(COUNT(*) AS INTEGER) FROM OPERADOR) AS NROPERADORES"}),
            nullptr,
            {},
            {{field("NRMD5", FieldType::Integer)},
             {field("NRARGON2", FieldType::Integer)},
             {field("NROPERADORES", FieldType::Integer)}}};
}

// Lists the operators whose IDSTATUSENHA is 'I', in code order. unblockOperatorRow is the
// statement here that sets that status back to 'A'.
StatementText blockedOperatorList() {
    return {
        QStringLiteral("blockedOperatorList"),
        lines({"SELECT CDOPERADOR, DTULTATUSENH FROM OPERADOR",
               "WHERE IDSTATUSENHA = 'I' ORDER BY CDOPERADOR"}),
        nullptr,
        {},
        {{field("CDOPERADOR", FieldType::String)}, {field("DTULTATUSENH", FieldType::DateTime)}}};
}

// Named as the history read it stands in for, so a failure names that read.
StatementText newestPasswords() {
    // The text depends on the store, so the fixed text is left unset and the builder supplies it.
    // After ORDER BY DTALTSENHA DESC it appends a line break and limitClause's text for c, so the
    // cap keeps the newest rows. The cap expression itself casts the textual P_LIMITE to INTEGER.
    return {QStringLiteral("adqControlSenha"),
            {},
            [](const Capabilities& c) -> QString {
                return lines({"SELECT CDOPERADOR, DTALTSENHA, CDSENHALT FROM CONTROLSENHA",
                              "WHERE CDOPERADOR = :P_CDOPERADOR", "ORDER BY DTALTSENHA DESC"}) +
                       QStringLiteral("\r\n") + limitClause(c, u"CAST(:P_LIMITE AS INTEGER)");
            },
            {str("P_CDOPERADOR"), str("P_LIMITE")},
            {{field("CDOPERADOR", FieldType::String, 12)},
             {field("DTALTSENHA", FieldType::DateTime)},
             {field("CDSENHALT", FieldType::String, 20)}}};
}

// Returns the operator's whole history from P_DESDE onwards, newest first, with no row cap, unlike
// newestPasswords.
StatementText recentPasswords() {
    return {
        QStringLiteral("recentPasswords"),
        lines({"SELECT DTALTSENHA, CDSENHALT FROM CONTROLSENHA",
               "WHERE CDOPERADOR = :P_CDOPERADOR AND DTALTSENHA >= :P_DESDE",
               "ORDER BY DTALTSENHA DESC"}),
        nullptr,
        {str("P_CDOPERADOR"), date("P_DESDE")},
        {{field("DTALTSENHA", FieldType::DateTime)}, {field("CDSENHALT", FieldType::String, 20)}}};
}

// Through the index on the date of change: only the rows in range are read.
// A reset newer than the newest change is the newest of the two kinds: one
// step per operator in the index of changes and resets (EVENTOSENHA_TROCA,
// whose condition the subquery repeats word for word so that SQLite takes it).
StatementText expiringOperatorList() {
    // Returns operators whose DTULTATUSENH is at or before P_LIMITE, oldest first with the code
    // breaking ties. A NULL DTULTATUSENH fails the comparison, so such operators never appear
    // here.
    return {QStringLiteral("expiringOperatorList"),
            {},
            [](const Capabilities& c) -> QString {
                // The trailing space after DESC keeps the limit text from running into it, and the
                // closing parenthesis of the subquery follows that text directly. Example: changed
                // 4 then reset 6 gives 'reset' and so 'S'; reset 6 then changed 8 gives 'N'. With
                // neither kind present the subquery is NULL and the flag is 'N'.
                return lines({"SELECT OP.CDOPERADOR, OP.IDSTATUSENHA, OP.DTULTATUSENH,",
                              "  CASE WHEN (SELECT E.TPEVENTO FROM EVENTOSENHA E",
                              "             WHERE E.CDOPERADOR = OP.CDOPERADOR",
                              "             AND E.TPEVENTO IN ('changed', 'reset')",
                              "             ORDER BY E.NREVENTO DESC "}) +
                       limitClause(c, u"1") +
                       lines({") = 'reset'", "  THEN 'S' ELSE 'N' END AS IDTROCAOBRIGATORIA",
                              "FROM OPERADOR OP", "WHERE OP.DTULTATUSENH <= :P_LIMITE",
                              "ORDER BY OP.DTULTATUSENH, OP.CDOPERADOR"});
            },
            {date("P_LIMITE")},
            {{field("CDOPERADOR", FieldType::String)},
             {field("IDSTATUSENHA", FieldType::String)},
             {field("DTULTATUSENH", FieldType::DateTime)},
             {field("IDTROCAOBRIGATORIA", FieldType::String)}}};
}

// The same row as operatorRow, read under its write lock.
StatementText lockedOperatorRow() {
    // Copies operatorRow so the parameter and the fields stay identical, then replaces the name.
    // It adds a builder that appends lockRowClause's text for c right after the WHERE line, with
    // no separator added here.
    StatementText t = operatorRow();
    t.name = QStringLiteral("lockedOperatorRow");
    t.made = [](const Capabilities& c) -> QString { return operatorRowText() + lockRowClause(c); };
    return t;
}

StatementText events() {
    return {QStringLiteral("events"),
            {},
            [](const Capabilities& c) -> QString {
                // P_TODOS equal to 'S' returns every operator's events and leaves P_CDOPERADOR
                // without effect; any other value filters on P_CDOPERADOR. Rows come from P_DESDE
                // onwards, highest event number first, capped by the limit clause.
                return lines({"SELECT NREVENTO, CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, "
                              "NMUSUARIOSO, DSDETALHE",
                              "FROM EVENTOSENHA",
                              "WHERE (:P_TODOS = 'S' OR CDOPERADOR = :P_CDOPERADOR)",
                              "AND DTEVENTO >= :P_DESDE", "ORDER BY NREVENTO DESC"}) +
                       QStringLiteral("\r\n") + limitClause(c, u"CAST(:P_LIMITE AS INTEGER)");
            },
            {str("P_TODOS"), str("P_CDOPERADOR"), date("P_DESDE"), str("P_LIMITE")},
            {{field("NREVENTO", FieldType::Float)},
             {field("CDOPERADOR", FieldType::String, 12)},
             {field("DTEVENTO", FieldType::DateTime)},
             {field("TPEVENTO", FieldType::String, 20)},
             {field("NMTERMINAL", FieldType::String, 64)},
             {field("NMUSUARIOSO", FieldType::String, 64)},
             {field("DSDETALHE", FieldType::String, 100)}}};
}

StatementText storeClock() {
    return {QStringLiteral("storeClock"),
            {},
            [](const Capabilities& c) -> QString {
                // Selects only the expression serverClockExpression gives for c, with no FROM
                // clause, and reads it back as the date-time AGORA.
                return QStringLiteral("SELECT %1 AS AGORA").arg(serverClockExpression(c));
            },
            {},
            {{field("AGORA", FieldType::DateTime)}}};
}

// Named as the lookup it stands in for, so a failure names that lookup.
StatementText displayColumns() {
    return {QStringLiteral("adqValoper"),
            {},
            [](const Capabilities& c) -> QString {
                // Both text columns pass through utf8HexExpression for c. The inner joins through
                // OPERGRUPOP give one row per group membership of the operator, and none when it
                // has no membership or the group row is missing.
                const QString name = utf8HexExpression(c, u"OP.NMOPERADOR");
                const QString group = utf8HexExpression(c, u"GR.DSSENHACAIXA");
                return QStringLiteral("SELECT %1 AS NMOPERADOR, %2 AS DSSENHACAIXA\r\n")
                           .arg(name, group) +
                       lines({"FROM OPERADOR OP, OPERGRUPOP OG, GRUPOPER GR",
                              "WHERE (OP.CDOPERADOR = :P_CDOPERADOR)",
                              "AND (OP.CDOPERADOR = OG.CDOPERADOR) AND (OG.CDGRUPOPER = "
                              "GR.CDGRUPOPER)"});
            },
            {str("P_CDOPERADOR")},
            {{field("NMOPERADOR", FieldType::String)}, {field("DSSENHACAIXA", FieldType::String)}}};
}

// The trail's lookups go through its index (operator, kind, number).
StatementText operatorSituation() {
    return {
        QStringLiteral("operatorSituation"),
        {},
        [](const Capabilities& c) -> QString {
            // Places the situation columns between the operator and policy columns, adding the
            // comma they lack. LEFT JOIN ON 1 = 1 attaches the policy without a key. Capping the
            // subquery at one row stops a second PARAMSENHA row from doubling the result. With no
            // policy row the operator still returns, with NULL policy columns. An unknown operator
            // code returns no row.
            return lines({"SELECT OP.IDSTATUSENHA, OP.DTULTATUSENH,"}) + QStringLiteral("\r\n") +
                   situationColumns() + QStringLiteral(",\r\n") +
                   lines({"  PS.NRDIASEXPSEN, PS.NRDIASAVISO, PS.NRERROSENHA",
                          "FROM OPERADOR OP LEFT JOIN",
                          "  (SELECT NRDIASEXPSEN, NRDIASAVISO, NRERROSENHA FROM PARAMSENHA "}) +
                   limitClause(c, u"1") +
                   lines({") PS ON 1 = 1", "WHERE OP.CDOPERADOR = :P_CDOPERADOR"});
        },
        {str("P_CDOPERADOR")},
        {{field("IDSTATUSENHA", FieldType::String)},
         {field("DTULTATUSENH", FieldType::DateTime)},
         {field("IDTROCAOBRIGATORIA", FieldType::String)},
         {field("NRTENTATIVAS", FieldType::Integer)},
         {field("IDDESATIVADO", FieldType::String)},
         {field("NRDIASEXPSEN", FieldType::Float)},
         {field("NRDIASAVISO", FieldType::Float)},
         {field("NRERROSENHA", FieldType::Float)}}};
}

// The store's choices of encoding and web digest.
StatementText encodingSchemes() {
    // Only 'argon2id' rows, in version order. insertEncodingScheme is the only statement here that
    // writes ESQUEMASENHA, and it always uses that value.
    return {QStringLiteral("encodingSchemes"),
            lines({"SELECT NRVERSAO, NRMEMORIA, NRTEMPO, NRPARALELO",
                   "FROM ESQUEMASENHA WHERE DSESQUEMA = 'argon2id'", "ORDER BY NRVERSAO"}),
            nullptr,
            {},
            {{field("NRVERSAO", FieldType::Integer)},
             {field("NRMEMORIA", FieldType::Integer)},
             {field("NRTEMPO", FieldType::Integer)},
             {field("NRPARALELO", FieldType::Integer)}}};
}

// An empty result means insertPasswordChoices has not run yet, since both address row 1 only.
StatementText passwordChoices() {
    return {
        QStringLiteral("passwordChoices"),
        lines({"SELECT NRVERSAOATUAL, TPSENHAWEB FROM CONFIGSENHA WHERE IDCONFIGSENHA = 1"}),
        nullptr,
        {},
        {{field("NRVERSAOATUAL", FieldType::Integer)}, {field("TPSENHAWEB", FieldType::String)}}};
}

// ---- the demo data of the administrator's tool ----
// Group codes are numbers and travel as their decimal text.
StatementText demoPolicyRows() {
    // The same count as policyRowCount, under its own name and with the column NR.
    return {QStringLiteral("demoPolicyRows"),
            lines({"SELECT COUNT(*) AS NR FROM PARAMSENHA"}),
            nullptr,
            {},
            {{field("NR", FieldType::Integer)}}};
}

// Counts GRUPOPER rows for one group code, which arrives as text and is cast to INTEGER. 0 means
// no such group exists yet.
StatementText demoGroupRows() {
    return {QStringLiteral("demoGroupRows"),
            lines({"SELECT COUNT(*) AS NR FROM GRUPOPER",
                   "WHERE CDGRUPOPER = CAST(:P_CDGRUPOPER AS INTEGER)"}),
            nullptr,
            {str("P_CDGRUPOPER")},
            {{field("NR", FieldType::Integer)}}};
}

StatementText demoOperatorRows() {
    return {QStringLiteral("demoOperatorRows"),
            lines({"SELECT COUNT(*) AS NR FROM OPERADOR WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {{field("NR", FieldType::Integer)}}};
}

// Fills every column the setPolicy statements update, with fixed values and IDUTCTRLSEN 'S', and
// takes only the picture from the caller, unlike insertPolicyRow.
StatementText demoInsertPolicy() {
    return {QStringLiteral("demoInsertPolicy"),
            lines({"INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, "
                   "CDPICTSENHA, NRERROSENHA, QTMINSISINA, IDUTCTRLSEN)",
                   "VALUES (90, 5, 3, :P_CDPICTSENHA, 3, 10, 'S')"}),
            nullptr,
            {str("P_CDPICTSENHA")},
            {}};
}

StatementText demoInsertGroup() {
    return {
        QStringLiteral("demoInsertGroup"),
        lines({"INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, IDUTCTRSENOP)",
               "VALUES (CAST(:P_CDGRUPOPER AS INTEGER), :P_NMGRUPOPER, :P_DSSENHACAIXA, "
               ":P_IDUTCTRSENOP)"}),
        nullptr,
        {str("P_CDGRUPOPER"), str("P_NMGRUPOPER"), str("P_DSSENHACAIXA"), str("P_IDUTCTRSENOP")},
        {}};
}

// P_AGORA and P_AGORA2 fill DTULTATUSENH and DTULTACESOPER separately, so the caller binds the
// instant twice. Unlike insertOperator, this sets DTULTATUSENH, so the demo operator can appear in
// expiringOperatorList.
StatementText demoInsertOperator() {
    return {QStringLiteral("demoInsertOperator"),
            lines({"INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, "
                   "DTULTATUSENH, IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, "
                   "CDSENHAOPERWEB)",
                   "VALUES (:P_CDOPERADOR, :P_NMOPERADOR, :P_CDSENHOPER, 'A', :P_AGORA, "
                   "'A', :P_AGORA2, 'A', :P_CDSENHAOPERWEB)"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_NMOPERADOR"), str("P_CDSENHOPER"), date("P_AGORA"),
             date("P_AGORA2"), str("P_CDSENHAOPERWEB")},
            {}};
}

StatementText demoInsertMembership() {
    return {QStringLiteral("demoInsertMembership"),
            lines({"INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP)",
                   "VALUES (:P_CDOPERADOR, CAST(:P_CDGRUPOPER AS INTEGER), "
                   ":P_IDMENUPRINOP)"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDGRUPOPER"), str("P_IDMENUPRINOP")},
            {}};
}

StatementText demoInsertBranch() {
    return {QStringLiteral("demoInsertBranch"),
            lines({"INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (:P_CDOPERADOR, "
                   ":P_CDFILIAL)"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDFILIAL")},
            {}};
}

// Writes a history row marked IDATUCTRLSENHA 'I' at whatever date the caller gives, so
// passwordsReplacedSince and recentPasswords see it according to that date.
StatementText demoInsertHistory() {
    return {QStringLiteral("demoInsertHistory"),
            lines({"INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, "
                   "IDATUCTRLSENHA)",
                   "VALUES (:P_CDOPERADOR, :P_DTALTSENHA, :P_CDSENHALT, 'I')"}),
            nullptr,
            {str("P_CDOPERADOR"), date("P_DTALTSENHA"), str("P_CDSENHALT")},
            {}};
}

// Writes a 'reset' event with detail 'demo data'. Until a later 'changed' event, this makes the
// forced-change flag 'S' both in the situation columns and in expiringOperatorList.
StatementText demoInsertReset() {
    return {QStringLiteral("demoInsertReset"),
            lines({"INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, "
                   "NMUSUARIOSO, DSDETALHE)",
                   "VALUES (:P_CDOPERADOR, :P_DTEVENTO, 'reset', :P_NMTERMINAL, "
                   ":P_NMUSUARIOSO, 'demo data')"}),
            nullptr,
            {str("P_CDOPERADOR"), date("P_DTEVENTO"), str("P_NMTERMINAL"), str("P_NMUSUARIOSO")},
            {}};
}

// One row of three independent counts; each count is 0 on an empty table.
StatementText storeContents() {
    return {QStringLiteral("storeContents"),
            lines({"SELECT (SELECT COUNT(*) FROM OPERADOR) AS NROPERADORES,",
                   "  (SELECT COUNT(*) FROM CONTROLSENHA) AS NRHISTORICO,",
                   "  (SELECT COUNT(*) FROM EVENTOSENHA) AS NREVENTOS"}),
            nullptr,
            {},
            {{field("NROPERADORES", FieldType::Integer)},
             {field("NRHISTORICO", FieldType::Integer)},
             {field("NREVENTOS", FieldType::Integer)}}};
}

// SQLite's integrity check returns at most ten problem rows in the integrity_check column, or a
// single 'ok' row when none are found. The text is fixed SQLite syntax and is not built from
// Capabilities.
StatementText integrityCheck() {
    return {QStringLiteral("integrityCheck"),
            lines({"PRAGMA integrity_check(10)"}),
            nullptr,
            {},
            {{field("integrity_check", FieldType::String)}}};
}

// Lists operators with no membership marked IDMENUPRINOP 'S' but with at least one membership in a
// group whose IDUTCTRSENOP is 's' or 'S'. Operators in no group at all are not listed.
StatementText operatorsWithoutMainGroup() {
    return {
        QStringLiteral("operatorsWithoutMainGroup"),
        lines({"SELECT OP.CDOPERADOR FROM OPERADOR OP",
               "WHERE NOT EXISTS (SELECT 1 FROM OPERGRUPOP OG",
               "                  WHERE OG.CDOPERADOR = OP.CDOPERADOR AND OG.IDMENUPRINOP = 'S')",
               "  AND EXISTS (SELECT 1 FROM OPERGRUPOP OG, GRUPOPER GR",
               "              WHERE OG.CDOPERADOR = OP.CDOPERADOR",
               "                AND GR.CDGRUPOPER = OG.CDGRUPOPER",
               "                AND UPPER(GR.IDUTCTRSENOP) = 'S')", "ORDER BY OP.CDOPERADOR"}),
        nullptr,
        {},
        {{field("CDOPERADOR", FieldType::String)}}};
}

StatementText operatorsWithoutBranch() {
    return {QStringLiteral("operatorsWithoutBranch"),
            lines({"SELECT OP.CDOPERADOR FROM OPERADOR OP",
                   "WHERE NOT EXISTS (SELECT 1 FROM FILIOPER F WHERE F.CDOPERADOR = OP.CDOPERADOR)",
                   "ORDER BY OP.CDOPERADOR"}),
            nullptr,
            {},
            {{field("CDOPERADOR", FieldType::String)}}};
}

// DISTINCT lists each operator once however many FILIOPER rows it has. Operators without a branch
// are absent, the converse of operatorsWithoutBranch.
StatementText operatorsWithBranches() {
    return {QStringLiteral("operatorsWithBranches"),
            lines({"SELECT DISTINCT CDOPERADOR FROM FILIOPER ORDER BY CDOPERADOR"}),
            nullptr,
            {},
            {{field("CDOPERADOR", FieldType::String)}}};
}

// ---- the administrator's operators, groups and branches ----
StatementText groupRow() {
    return {QStringLiteral("groupRow"),
            lines({"SELECT CDGRUPOPER, NMGRUPOPER, IDUTCTRSENOP FROM GRUPOPER",
                   "WHERE CDGRUPOPER = CAST(:P_CDGRUPOPER AS INTEGER)"}),
            nullptr,
            {str("P_CDGRUPOPER")},
            {{field("CDGRUPOPER", FieldType::Integer)},
             {field("NMGRUPOPER", FieldType::String)},
             {field("IDUTCTRSENOP", FieldType::String)}}};
}

// NROPERADORES counts only memberships marked IDMENUPRINOP 'S', so secondary members are not
// counted, and a group with no main members shows 0.
StatementText groupList() {
    return {QStringLiteral("groupList"),
            lines({"SELECT GR.CDGRUPOPER, GR.NMGRUPOPER, GR.IDUTCTRSENOP,",
                   "  (SELECT COUNT(*) FROM OPERGRUPOP OG WHERE OG.CDGRUPOPER = GR.CDGRUPOPER",
                   "   AND OG.IDMENUPRINOP = 'S') AS NROPERADORES",
                   "FROM GRUPOPER GR ORDER BY GR.CDGRUPOPER"}),
            nullptr,
            {},
            {{field("CDGRUPOPER", FieldType::Integer)},
             {field("NMGRUPOPER", FieldType::String)},
             {field("IDUTCTRSENOP", FieldType::String)},
             {field("NROPERADORES", FieldType::Integer)}}};
}

StatementText insertGroup() {
    return {QStringLiteral("insertGroup"),
            lines({"INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, IDUTCTRSENOP)",
                   "VALUES (CAST(:P_CDGRUPOPER AS INTEGER), :P_NMGRUPOPER, :P_IDUTCTRSENOP)"}),
            nullptr,
            {str("P_CDGRUPOPER"), str("P_NMGRUPOPER"), str("P_IDUTCTRSENOP")},
            {}};
}

StatementText setGroupControl() {
    return {QStringLiteral("setGroupControl"),
            lines({"UPDATE GRUPOPER SET IDUTCTRSENOP = :P_IDUTCTRSENOP",
                   "WHERE CDGRUPOPER = CAST(:P_CDGRUPOPER AS INTEGER)"}),
            nullptr,
            {str("P_IDUTCTRSENOP"), str("P_CDGRUPOPER")},
            {}};
}

// CDGRUPOPER is the lowest group among the operator's main memberships, or NULL when it has none.
// Here the situation columns end the select list, so no comma follows them, unlike in
// operatorSituation. P_TODOS equal to 'S' lists every operator.
StatementText operatorList() {
    return {
        QStringLiteral("operatorList"),
        lines({"SELECT OP.CDOPERADOR, OP.NMOPERADOR, OP.IDSTATUSENHA, OP.DTULTATUSENH,",
               "  (SELECT MIN(OG.CDGRUPOPER) FROM OPERGRUPOP OG",
               "   WHERE OG.CDOPERADOR = OP.CDOPERADOR AND OG.IDMENUPRINOP = 'S') AS "
               "CDGRUPOPER,"}) +
            QStringLiteral("\r\n") + situationColumns() + QStringLiteral("\r\n") +
            lines({"FROM OPERADOR OP", "WHERE (:P_TODOS = 'S' OR OP.CDOPERADOR = :P_CDOPERADOR)",
                   "ORDER BY OP.CDOPERADOR"}),
        nullptr,
        {str("P_TODOS"), str("P_CDOPERADOR")},
        {{field("CDOPERADOR", FieldType::String)},
         {field("NMOPERADOR", FieldType::String)},
         {field("IDSTATUSENHA", FieldType::String)},
         {field("DTULTATUSENH", FieldType::DateTime)},
         {field("CDGRUPOPER", FieldType::Integer)},
         {field("IDTROCAOBRIGATORIA", FieldType::String)},
         {field("NRTENTATIVAS", FieldType::Integer)},
         {field("IDDESATIVADO", FieldType::String)}}};
}

StatementText operatorBranches() {
    return {QStringLiteral("operatorBranches"),
            lines({"SELECT CDOPERADOR, CDFILIAL FROM FILIOPER",
                   "WHERE (:P_TODOS = 'S' OR CDOPERADOR = :P_CDOPERADOR)",
                   "ORDER BY CDOPERADOR, CDFILIAL"}),
            nullptr,
            {str("P_TODOS"), str("P_CDOPERADOR")},
            {{field("CDOPERADOR", FieldType::String)}, {field("CDFILIAL", FieldType::String)}}};
}

// Counts FILIOPER rows for one branch code across all operators.
StatementText branchHolders() {
    return {QStringLiteral("branchHolders"),
            lines({"SELECT COUNT(*) AS NR FROM FILIOPER WHERE CDFILIAL = :P_CDFILIAL"}),
            nullptr,
            {str("P_CDFILIAL")},
            {{field("NR", FieldType::Integer)}}};
}

// The LEFT JOIN keeps a membership whose group row is missing, with NMGRUPOPER NULL. Main
// memberships sort first, then the rest by group code.
StatementText operatorGroups() {
    return {QStringLiteral("operatorGroups"),
            lines({"SELECT OG.CDGRUPOPER, GR.NMGRUPOPER, OG.IDMENUPRINOP",
                   "FROM OPERGRUPOP OG LEFT JOIN GRUPOPER GR ON GR.CDGRUPOPER = OG.CDGRUPOPER",
                   "WHERE OG.CDOPERADOR = :P_CDOPERADOR",
                   "ORDER BY CASE WHEN OG.IDMENUPRINOP = 'S' THEN 0 ELSE 1 END, OG.CDGRUPOPER"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {{field("CDGRUPOPER", FieldType::Integer)},
             {field("NMGRUPOPER", FieldType::String)},
             {field("IDMENUPRINOP", FieldType::String)}}};
}

// Writes DTULTATUSENH as NULL and the three status columns as 'A'. The new operator stays out of
// expiringOperatorList until DTULTATUSENH gets a date.
StatementText insertOperator() {
    return {
        QStringLiteral("insertOperator"),
        lines({"INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, "
               "DTULTATUSENH, IDSTATUSENHA, IDATUOPERADOR, CDSENHAOPERWEB)",
               "VALUES (:P_CDOPERADOR, :P_NMOPERADOR, :P_CDSENHOPER, 'A', NULL, 'A', 'A', "
               ":P_CDSENHAOPERWEB)"}),
        nullptr,
        {str("P_CDOPERADOR"), str("P_NMOPERADOR"), str("P_CDSENHOPER"), str("P_CDSENHAOPERWEB")},
        {}};
}

// Besides the name, sets IDATUOPERADOR to 'A', as unblockOperatorRow also does.
StatementText renameOperator() {
    return {QStringLiteral("renameOperator"),
            lines({"UPDATE OPERADOR SET NMOPERADOR = :P_NMOPERADOR, IDATUOPERADOR = 'A'",
                   "WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_NMOPERADOR"), str("P_CDOPERADOR")},
            {}};
}

// Removes the operator's current main memberships and any membership in P_CDGRUPOPER, so an
// insertMainGroup with the same code finds no row for that pair. Example: main 3 and secondary 5;
// moving the main group to 5 deletes both rows. insertMainGroup then adds 5 as main, and the
// membership in 3 is gone.
StatementText deleteMainGroup() {
    return {QStringLiteral("deleteMainGroup"),
            lines({"DELETE FROM OPERGRUPOP WHERE CDOPERADOR = :P_CDOPERADOR",
                   "AND (IDMENUPRINOP = 'S' OR CDGRUPOPER = CAST(:P_CDGRUPOPER AS INTEGER))"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDGRUPOPER")},
            {}};
}

StatementText insertMainGroup() {
    return {QStringLiteral("insertMainGroup"),
            lines({"INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP)",
                   "VALUES (:P_CDOPERADOR, CAST(:P_CDGRUPOPER AS INTEGER), 'S')"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDGRUPOPER")},
            {}};
}

StatementText insertBranch() {
    return {QStringLiteral("insertBranch"),
            lines({"INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (:P_CDOPERADOR, "
                   ":P_CDFILIAL)"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDFILIAL")},
            {}};
}

StatementText deleteBranch() {
    return {QStringLiteral("deleteBranch"),
            lines({"DELETE FROM FILIOPER WHERE CDOPERADOR = :P_CDOPERADOR AND CDFILIAL = "
                   ":P_CDFILIAL"}),
            nullptr,
            {str("P_CDOPERADOR"), str("P_CDFILIAL")},
            {}};
}

// Adds the row whose existence makes IDDESATIVADO 'S'. deleteDisabled removes every such row of
// the operator, so the mark returns to 'N' even after repeated inserts.
StatementText insertDisabled() {
    return {QStringLiteral("insertDisabled"),
            lines({"INSERT INTO OPERDESATIVADO (CDOPERADOR, DTDESATIVACAO)",
                   "VALUES (:P_CDOPERADOR, :P_DTDESATIVACAO)"}),
            nullptr,
            {str("P_CDOPERADOR"), date("P_DTDESATIVACAO")},
            {}};
}

StatementText deleteDisabled() {
    return {QStringLiteral("deleteDisabled"),
            lines({"DELETE FROM OPERDESATIVADO WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {}};
}

StatementText deleteOperatorBranches() {
    return {QStringLiteral("deleteOperatorBranches"),
            lines({"DELETE FROM FILIOPER WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {}};
}

StatementText deleteOperatorGroups() {
    return {QStringLiteral("deleteOperatorGroups"),
            lines({"DELETE FROM OPERGRUPOP WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {}};
}

// Removes only the OPERADOR row. Branches, memberships, disabled rows and the SENHAWEB row go
// through their own delete statements. No statement here deletes CONTROLSENHA or EVENTOSENHA rows.
StatementText deleteOperatorRow() {
    return {QStringLiteral("deleteOperatorRow"),
            lines({"DELETE FROM OPERADOR WHERE CDOPERADOR = :P_CDOPERADOR"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {}};
}

// ---- the rules beyond the policy row and the refused words ----
StatementText ruleSettings() {
    // Reads the single rule row 1, which only insertRuleSettings creates.
    return {QStringLiteral("ruleSettings"),
            lines({"SELECT IDLISTACOMUM, NRMAXREPETE, NRMAXSEQUEN, NRDIFERSENHA, NRDIASHIST,",
                   "       NRHORASMIN FROM REGRASENHA WHERE IDREGRASENHA = 1"}),
            nullptr,
            {},
            {{field("IDLISTACOMUM", FieldType::String)},
             {field("NRMAXREPETE", FieldType::Integer)},
             {field("NRMAXSEQUEN", FieldType::Integer)},
             {field("NRDIFERSENHA", FieldType::Integer)},
             {field("NRDIASHIST", FieldType::Integer)},
             {field("NRHORASMIN", FieldType::Integer)}}};
}

// The insert's SELECT is guarded by NOT EXISTS, so when row 1 is already present it yields nothing
// and a repeated run inserts no row. Only IDLISTACOMUM is given, as 'N'; the other columns get
// whatever the table declares for omitted columns.
StatementText insertRuleSettings() {
    return {QStringLiteral("insertRuleSettings"),
            lines({"INSERT INTO REGRASENHA (IDREGRASENHA, IDLISTACOMUM)",
                   "SELECT 1, 'N' WHERE NOT EXISTS (SELECT 1 FROM REGRASENHA WHERE IDREGRASENHA = "
                   "1)"}),
            nullptr,
            {},
            {}};
}

StatementText setCommonCheck() {
    return {QStringLiteral("setCommonCheck"),
            lines({"UPDATE REGRASENHA SET IDLISTACOMUM = :P_IDLISTACOMUM WHERE IDREGRASENHA = 1"}),
            nullptr,
            {str("P_IDLISTACOMUM")},
            {}};
}

// Like every rule setter, this updates row 1 only, so it changes nothing before insertRuleSettings
// has run. The number arrives as text and is cast to INTEGER.
StatementText setLongestRun() {
    return {QStringLiteral("setLongestRun"),
            lines({"UPDATE REGRASENHA SET NRMAXREPETE = CAST(:P_NRMAXREPETE AS INTEGER)",
                   "WHERE IDREGRASENHA = 1"}),
            nullptr,
            {str("P_NRMAXREPETE")},
            {}};
}

StatementText setLeastDifferent() {
    return {QStringLiteral("setLeastDifferent"),
            lines({"UPDATE REGRASENHA SET NRDIFERSENHA = CAST(:P_NRDIFERSENHA AS INTEGER)",
                   "WHERE IDREGRASENHA = 1"}),
            nullptr,
            {str("P_NRDIFERSENHA")},
            {}};
}

StatementText setHistoryDays() {
    return {QStringLiteral("setHistoryDays"),
            lines({"UPDATE REGRASENHA SET NRDIASHIST = CAST(:P_NRDIASHIST AS INTEGER)",
                   "WHERE IDREGRASENHA = 1"}),
            nullptr,
            {str("P_NRDIASHIST")},
            {}};
}

StatementText setMinimumAge() {
    return {QStringLiteral("setMinimumAge"),
            lines({"UPDATE REGRASENHA SET NRHORASMIN = CAST(:P_NRHORASMIN AS INTEGER)",
                   "WHERE IDREGRASENHA = 1"}),
            nullptr,
            {str("P_NRHORASMIN")},
            {}};
}

StatementText setLongestSequence() {
    return {QStringLiteral("setLongestSequence"),
            lines({"UPDATE REGRASENHA SET NRMAXSEQUEN = CAST(:P_NRMAXSEQUEN AS INTEGER)",
                   "WHERE IDREGRASENHA = 1"}),
            nullptr,
            {str("P_NRMAXSEQUEN")},
            {}};
}

StatementText refusedWords() {
    return {QStringLiteral("refusedWords"),
            lines({"SELECT DSPALAVRA FROM PALAVRASENHA ORDER BY DSPALAVRA"}),
            nullptr,
            {},
            {{field("DSPALAVRA", FieldType::String)}}};
}

StatementText insertRefusedWord() {
    return {QStringLiteral("insertRefusedWord"),
            lines({"INSERT INTO PALAVRASENHA (DSPALAVRA) VALUES (:P_DSPALAVRA)"}),
            nullptr,
            {str("P_DSPALAVRA")},
            {}};
}

// Removes every row equal to P_DSPALAVRA, so a word stored twice goes in a single call.
StatementText deleteRefusedWord() {
    return {QStringLiteral("deleteRefusedWord"),
            lines({"DELETE FROM PALAVRASENHA WHERE DSPALAVRA = :P_DSPALAVRA"}),
            nullptr,
            {str("P_DSPALAVRA")},
            {}};
}

// Returns one row per refused word when IDLISTACOMUM is 'S', each repeating the rule columns and
// the name. When it is not 'S', or no words exist, a single row comes back with DSPALAVRA NULL. An
// unknown operator still gets the rules, with NULL name and change date. Example: changes at
// events 2 and 8 and a reset at 5 give event 8's date; a reset at 9 gives NULL.
StatementText operatorRules() {
    return {QStringLiteral("operatorRules"),
            lines({"SELECT R.IDLISTACOMUM, R.NRMAXREPETE, R.NRMAXSEQUEN, R.NRDIFERSENHA,",
                   "       R.NRDIASHIST, R.NRHORASMIN, P.DSPALAVRA, O.NMOPERADOR,",
                   // The operator's own newest change, none when a reset came
                   // after it; read only when a minimum age asks for it.
                   "       CASE WHEN R.NRHORASMIN IS NULL THEN NULL ELSE",
                   "         (SELECT MAX(E.DTEVENTO) FROM EVENTOSENHA E",
                   "          WHERE E.CDOPERADOR = O.CDOPERADOR AND E.TPEVENTO = 'changed'",
                   "          AND E.NREVENTO > (SELECT COALESCE(MAX(L.NREVENTO), 0)",
                   "                            FROM EVENTOSENHA L",
                   "                            WHERE L.CDOPERADOR = O.CDOPERADOR",
                   "                            AND L.TPEVENTO = 'reset')) END AS DTULTTROCA",
                   "FROM REGRASENHA R LEFT JOIN OPERADOR O ON O.CDOPERADOR = :P_CDOPERADOR",
                   "LEFT JOIN PALAVRASENHA P ON R.IDLISTACOMUM = 'S'", "WHERE R.IDREGRASENHA = 1"}),
            nullptr,
            {str("P_CDOPERADOR")},
            {{field("IDLISTACOMUM", FieldType::String)},
             {field("NRMAXREPETE", FieldType::Integer)},
             {field("NRMAXSEQUEN", FieldType::Integer)},
             {field("NRDIFERSENHA", FieldType::Integer)},
             {field("NRDIASHIST", FieldType::Integer)},
             {field("NRHORASMIN", FieldType::Integer)},
             {field("DSPALAVRA", FieldType::String)},
             {field("NMOPERADOR", FieldType::String)},
             {field("DTULTTROCA", FieldType::DateTime)}}};
}

}  // namespace cs::store::texts
