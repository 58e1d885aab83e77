#include "service/Operations.h"

#include <QString>

#include "host/Consiste.h"
#include "service/PasswordRules.h"
#include "store/Transaction.h"

namespace cs::service {
namespace {

// Runs a lookup: a failure of any kind leaves as service::Failure.
template <class Work>
auto lookup(TrdmControleSenha& rdm, Work&& work) -> decltype(work()) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        reconnectIfDropped(rdm);
        return work();
    } catch (...) {
        throw failureOf(rdm, std::current_exception());
    }
}

// Runs the statements of an update in the data module's flat transaction;
// on failure the transaction is rolled back and the failure leaves as
// service::Failure. A failure of the rollback itself leaves as it is.
template <class Work>
void inOneTransaction(TrdmControleSenha& rdm, Work&& work) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        reconnectIfDropped(rdm);
        rdm.StartTrans();
        work();
        rdm.CommitTrans();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        rdm.RollbackTrans();
        throw failureOf(rdm, error);
    }
}

std::string numberText(double d) {
    return QString::number(d, 'g', 17).toStdString();
}

}  // namespace

void reconnectIfDropped(TrdmControleSenha& rdm) {
    // A dropped connection has no transaction left, so nothing is joined or lost.
    rdm.adcControleSenha.setConnected(true);
}

Variant::Packet operatorRecord(TrdmControleSenha& rdm, const std::string& code,
                               const std::string& branch) {
    return lookup(rdm, [&] {
        rdm.adqValoper.close();
        rdm.adqValoper.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.adqValoper.open();

        store::RecordSet& cds = rdm.cdsValOperador;
        cds.close();
        cds.createDataSet(valOperadorFields());
        if (!rdm.adqValoper.eof()) {
            rdm.adqFiliOper.close();
            rdm.adqFiliOper.setParam(u"P_CDOPERADOR",
                                     Variant(rdm.adqValoper.fieldText(u"CDOPERADOR")));
            rdm.adqFiliOper.setParam(u"P_CDFILIAL", Variant(branch));
            rdm.adqFiliOper.open();

            cds.append();
            // Every column through its text value: date-times keep whole seconds.
            static constexpr QStringView names[] = {
                u"CDOPERADOR",   u"NMOPERADOR",   u"CDSENHOPER",   u"DSSENHACAIXA",
                u"DTULTATUSENH", u"IDSTATUSENHA", u"DTULTACESOPER"};
            for (const QStringView name : names) {
                cds.setField(name, Variant(rdm.adqValoper.fieldText(name)));
            }
            const Variant branches = rdm.adqFiliOper.field(u"NRFILIAL");
            if (branches.isNull() || branches.asInt() <= 0) {
                cds.setField(u"HABILITADO", Variant("N"));
            } else {
                const std::string operative = rdm.adqValoper.fieldText(u"IDOPERATIVO");
                cds.setField(u"IDOPERATIVO",
                             Variant(host::EmptyString(operative) ? std::string("A") : operative));
                cds.setField(u"HABILITADO", Variant("S"));
            }
            cds.post();
        }
        return cds.data().asPacket();
    });
}

Variant::Packet passwordHistory(TrdmControleSenha& rdm, const std::string& code) {
    return lookup(rdm, [&] {
        rdm.adqControlSenha.close();
        rdm.adqControlSenha.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.adqControlSenha.open();
        return rdm.dspControlSenha.data().asPacket();
    });
}

std::string mainGroupFlag(TrdmControleSenha& rdm, const std::string& code) {
    store::CursorScope cursor(rdm.adcControleSenha);
    reconnectIfDropped(rdm);
    rdm.adqGrupo_CtrlSen.close();
    rdm.adqGrupo_CtrlSen.setParam(u"P_CDOPERADOR", Variant(code));
    rdm.adqGrupo_CtrlSen.open();
    std::string flag = rdm.adqGrupo_CtrlSen.fieldText(u"IDUTCTRSENOP");
    if (host::EmptyString(flag)) return "N";
    for (char& c : flag) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return flag;
}

Verdict judgePassword(TrdmControleSenha& rdm, const std::string& code,
                      const std::string& password) {
    store::CursorScope cursor(rdm.adcControleSenha);
    Verdict verdict;

    reconnectIfDropped(rdm);
    rdm.adqParamSenha.close();
    rdm.adqParamSenha.open();

    bool control = rdm.adqParamSenhaIDUTCTRLSEN.asString() == "S";
    if (control) {
        // A failing group lookup gives its failure text, which is not "S".
        std::string flag;
        try {
            flag = mainGroupFlag(rdm, code);
        } catch (...) {
            flag = failureOf(rdm, std::current_exception()).text();
        }
        control = flag == "S";
    }
    if (!control) return verdict;

    const std::string picture = rdm.adqParamSenhaCDPICTSENHA.asString();
    if (!host::EmptyString(picture)) {
        const PictureDemands demands = readPicture(picture);
        verdict.upperCase = demands.upperCase;
        verdict.digits = demands.digits;
        verdict.minLength = demands.minLength;
        verdict.status = verdictStatus(firstPictureRefusal(demands, password));
        if (verdict.status != VerdictStatus::Accepted) return verdict;
    }

    const double depth = rdm.adqParamSenhaNRALTSENHREP.asFloat();
    rdm.adqControlSenha.close();
    rdm.adqControlSenha.setParam(u"P_CDOPERADOR", Variant(code));
    rdm.adqControlSenha.open();
    if (rdm.adqControlSenha.eof() || depth <= 0) return verdict;

    // The rows newest first; the query moves on only when the walk asks for another.
    bool first = true;
    const HistoryRows rows = [&]() -> std::optional<std::string> {
        if (!first) rdm.adqControlSenha.next();
        first = false;
        if (rdm.adqControlSenha.eof()) return std::nullopt;
        return rdm.adqControlSenhaCDSENHALT.asString();
    };
    if (historyRule(rdm.criptografa(), password, depth, rows) == RuleCode::Repeated) {
        verdict.status = VerdictStatus::Repeated;
        verdict.depth = depth;
    }
    return verdict;
}

void storePassword(TrdmControleSenha& rdm, const PasswordUpdate& u) {
    inOneTransaction(rdm, [&] {
        store::Command& upd = rdm.acmUpdSenhaOperador;
        upd.setParam(u"P_CDOPERADOR", Variant(u.operatorCode));
        upd.setParam(u"P_CDSENHOPER", Variant(u.newEncoded));
        upd.setParam(u"P_CDSENHOPERWEB", Variant(u.webDigest));
        upd.setParam(u"P_DTULTATUSENH", Variant(u.rowMoment));
        upd.setParam(u"P_IDATUOPERADOR", Variant("A"));
        upd.execute();

        store::Command& ins = rdm.acmInsControlSenha;
        ins.setParam(u"P_CDOPERADOR", Variant(u.operatorCode));
        ins.setParam(u"P_DTALTSENHA", Variant(u.historyMoment));
        ins.setParam(u"P_CDSENHALT", Variant(u.replacedEncoded));
        ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
        ins.execute();
    });
}

void blockPassword(TrdmControleSenha& rdm, const std::string& code) {
    inOneTransaction(rdm, [&] {
        rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.acmBloqueiaSenha.execute();
    });
}

Policy readPolicy(TrdmControleSenha& rdm) {
    return lookup(rdm, [&] {
        rdm.adqParamSenha.close();
        rdm.adqParamSenha.open();
        Policy p;
        if (rdm.adqParamSenha.eof()) return p;
        p.present = true;
        p.controlFlag = rdm.adqParamSenhaIDUTCTRLSEN.asString();
        p.picture = rdm.adqParamSenhaCDPICTSENHA.asString();
        p.depth = rdm.adqParamSenhaNRALTSENHREP.asFloat();
        const Variant limit = rdm.adqParamSenhaNRERROSENHA.value();
        if (limit.isNumber()) p.errorLimit = limit.asDouble();
        return p;
    });
}

Variant::Packet policyPacket(TrdmControleSenha& rdm) {
    return lookup(rdm, [&] {
        rdm.adqParamSenha.close();
        rdm.adqParamSenha.open();
        return rdm.dspParamSenha.data().asPacket();
    });
}

void changePolicy(TrdmControleSenha& rdm, const PolicyChange& change) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        reconnectIfDropped(rdm);
        store::Transaction transaction(rdm.adcControleSenha);
        rdm.policyRowCount.close();
        rdm.policyRowCount.open();
        const Variant rows = rdm.policyRowCount.field(u"NRLINHAS");
        rdm.policyRowCount.close();
        // The service reads the first row; every row is kept alike.
        if (rows.isNull() || rows.asInt() == 0) rdm.insertPolicyRow.execute();
        const auto set = [](store::Command& command, QStringView param,
                            const std::optional<std::string>& value) {
            if (!value) return;
            command.setParam(param, Variant(*value));
            command.execute();
        };
        const auto number = [](const std::optional<double>& d) -> std::optional<std::string> {
            if (!d) return std::nullopt;
            return numberText(*d);
        };
        set(rdm.setPolicyControl, u"P_IDUTCTRLSEN", change.controlFlag);
        set(rdm.setPolicyPicture, u"P_CDPICTSENHA", change.picture);
        set(rdm.setPolicyDepth, u"P_NRALTSENHREP", number(change.depth));
        set(rdm.setPolicyErrorLimit, u"P_NRERROSENHA", number(change.errorLimit));
        transaction.commit();
    } catch (...) {
        throw failureOf(rdm, std::current_exception());
    }
}

}  // namespace cs::service
