/*
 * Reads and writes the operator's password row. readOperator binds the code on a given query, maps
 * the row to OperatorState and lets the data module learn the stored value's encoding;
 * lockOperator runs it on the locked query. writePasswordRow updates the row, moves the salted
 * digest with it and appends a history row. The existence and count lookups run their reads
 * through calls::read.
 */
#include "service/OperatorRow.h"

#include "service/Calls.h"
#include "service/Encodings.h"
#include "service/PasswordState.h"

namespace cs::service {

std::optional<OperatorState> readOperator(TrdmControleSenha& rdm, store::Query& q,
                                          const std::string& code) {
    // Closing first lets the same query be reopened with the new parameter, even if an earlier
    // call left it open.
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.open();
    if (q.eof()) return std::nullopt;
    // Blocked only when IDSTATUSENHA is exactly "I", and disabled only when IDDESATIVADO is
    // exactly "S"; any other value, blank included, reads as false.
    OperatorState s{q.fieldText(u"CDSENHOPER"), q.fieldText(u"IDSTATUSENHA") == "I",
                    q.fieldText(u"IDDESATIVADO") == "S"};
    q.close();
    // Reached only for a found row, so a missing operator teaches no encoding.
    rdm.learnEncodingOf(s.password);
    return s;
}

std::optional<OperatorState> lockOperator(TrdmControleSenha& rdm, const std::string& code) {
    return readOperator(rdm, rdm.lockedOperatorRow, code);
}

void writePasswordRow(TrdmControleSenha& rdm, const PasswordRowWrite& w) {
    store::Command& upd = rdm.acmUpdSenhaOperador;
    upd.setParam(u"P_CDOPERADOR", Variant(w.code));
    upd.setParam(u"P_CDSENHOPER", Variant(w.encoded));
    upd.setParam(u"P_CDSENHOPERWEB", w.webDigest);
    upd.setParam(u"P_DTULTATUSENH", Variant(w.rowMoment));
    upd.setParam(u"P_IDATUOPERADOR", Variant("A"));
    upd.execute();
    // The digests beside the row move with it: a salted one of the replaced
    // password would still open it.
    writeSaltedDigest(rdm, w.code, w.saltedDigest);

    // The history row is stamped with historyMoment, which the caller sets apart from the row's
    // rowMoment.
    store::Command& ins = rdm.acmInsControlSenha;
    ins.setParam(u"P_CDOPERADOR", Variant(w.code));
    ins.setParam(u"P_DTALTSENHA", Variant(w.historyMoment));
    ins.setParam(u"P_CDSENHALT", Variant(w.replaced));
    ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
    ins.execute();
}

bool operatorExists(TrdmControleSenha& rdm, const std::string& code) {
    return calls::read(rdm, [&] { return readOperator(rdm, rdm.operatorRow, code).has_value(); });
}

std::int32_t operatorTotal(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] {
        store::Query& q = rdm.operatorCount;
        q.close();
        q.open();
        const Variant n = q.field(u"NROPERADORES");
        q.close();
        // A null count reads as 0.
        return n.isNull() ? 0 : n.asInt();
    });
}

}  // namespace cs::service
