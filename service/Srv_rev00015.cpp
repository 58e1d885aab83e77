/*
 * Carries out the calls a terminal makes on the password data module: reading an operator's record
 * and branch permission, the password history, the group's control flag and the policy, judging a
 * new password against the picture and the history, and writing a change or a block. Each call
 * holds a cursor scope on the connection and most report a failure as text: reads return it in
 * place of data, and writes run in one transaction and return "" on success. getControleSenha
 * catches nothing, so its failures leave as exceptions. The overloads without a data module go
 * through dataModule, which makes the module-wide instance on first use and tries to connect on
 * every call.
 */
#include "service/Srv_rev00015.h"

#include <cmath>
#include <stdexcept>

#include "host/Consiste.h"
#include "host/Qel_morvane.h"
#include "store/Cp1252.h"

namespace cs::service {
namespace {

std::string ansi(const QString& wide) {
    return cp1252::fromUnicode(wide);
}

std::string failureText(TrdmControleSenha& rdm, std::exception_ptr error) {
    try {
        // The error is rethrown to recover its type; anything that is not a std::exception gets a
        // fixed message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return host::ADOExceptionMessage(e, rdm.adcControleSenha, {});
    } catch (...) {
        return host::ADOExceptionMessage(std::runtime_error("unexpected failure"),
                                         rdm.adcControleSenha, {});
    }
}

// A connection the store has dropped (a killed session, a restarted server)
// is opened anew before the next call uses it; an open one is left alone. A
// dropped connection has no transaction left, so nothing is joined or lost.
void reconnectIfDropped(TrdmControleSenha& rdm) {
    rdm.adcControleSenha.setConnected(true);
}

// Runs the statements of an update in one transaction: "" when all went
// well; else the transaction is rolled back and the failure text returned.
// A failure of the rollback itself leaves as an exception.
template <class Work>
Variant inOneTransaction(TrdmControleSenha& rdm, Work&& work) {
    // The scope is held over the whole transaction, including the rollback.
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        // The connection is restored before StartTrans, so the transaction begins on a live one.
        reconnectIfDropped(rdm);
        rdm.StartTrans();
        work();
        rdm.CommitTrans();
        return Variant("");
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        rdm.RollbackTrans();
        return Variant(failureText(rdm, error));
    }
}

}  // namespace

Variant getValOperador(TrdmControleSenha& rdm, const QString& cdOperador, const QString& cdFilial) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        rdm.adqValoper.close();
        rdm.adqValoper.setParam(u"P_CDOPERADOR", Variant(ansi(cdOperador)));
        rdm.adqValoper.open();

        // The record goes straight into its packet, as the record set
        // cdsValOperador would encode it, and the set is given the packet.
        static const std::vector<store::FieldDef> fields = valOperadorFields();
        // Both are static: the field list and the packet header are built once and shared by every
        // later call.
        static const std::string header = store::PacketWriter::header(fields);
        store::PacketWriter record(fields, header);
        // With no such operator, the packet holds the header and no rows, and it is still handed
        // to cdsValOperador.
        if (!rdm.adqValoper.eof()) {
            rdm.adqFiliOper.close();
            rdm.adqFiliOper.setParam(u"P_CDOPERADOR",
                                     Variant(rdm.adqValoper.fieldText(u"CDOPERADOR")));
            rdm.adqFiliOper.setParam(u"P_CDFILIAL", Variant(ansi(cdFilial)));
            rdm.adqFiliOper.open();
            const Variant nrFilial = rdm.adqFiliOper.field(u"NRFILIAL");
            // The operator is permitted at the branch only when NRFILIAL is non-null and positive;
            // 0 or null gives HABILITADO "N" and a null IDOPERATIVO.
            const bool permitted = !nrFilial.isNull() && nrFilial.asInt() > 0;

            for (const store::FieldDef& f : fields) {
                if (f.type == store::FieldType::DateTime) {
                    // As through its text value: whole seconds.
                    const Variant v = rdm.adqValoper.field(f.name);
                    v.isNull() ? record.null()
                               : record.number(datetime::toWholeSeconds(v.asDouble()));
                    continue;
                }
                std::string value;
                if (f.name == QLatin1String("HABILITADO")) {
                    value = permitted ? "S" : "N";
                } else if (f.name == QLatin1String("IDOPERATIVO")) {
                    if (!permitted) {
                        record.null();
                        continue;
                    }
                    value = rdm.adqValoper.fieldText(u"IDOPERATIVO");
                    // For a permitted operator, an empty IDOPERATIVO is sent as "A".
                    if (host::EmptyString(value)) value = "A";
                } else {
                    value = rdm.adqValoper.fieldText(f.name);
                }
                // A value longer than its field is cut: a 14-character value in a field of size 10
                // keeps its first 10. A size of 0 cuts nothing.
                if (f.size > 0 && value.size() > static_cast<std::size_t>(f.size)) {
                    value.resize(static_cast<std::size_t>(f.size));
                }
                record.string(value);
            }
            record.endRow();
            // Read whole: nothing of them need be kept once the call ends.
            rdm.adqFiliOper.close();
        }
        rdm.adqValoper.close();
        Variant packet(record.finish());
        rdm.cdsValOperador.setData(packet);
        return packet;
    } catch (...) {
        return Variant(failureText(rdm, std::current_exception()));
    }
}

Variant getControlSenha(TrdmControleSenha& rdm, const QString& cdOperador) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        rdm.adqControlSenha.close();
        rdm.adqControlSenha.setParam(u"P_CDOPERADOR", Variant(ansi(cdOperador)));
        rdm.adqControlSenha.open();
        return rdm.dspControlSenha.data();
    } catch (...) {
        return Variant(failureText(rdm, std::current_exception()));
    }
}

std::string getControleSenhaGrupoPrincipal(TrdmControleSenha& rdm, const std::string& cdOperador) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        rdm.adqGrupo_CtrlSen.close();
        rdm.adqGrupo_CtrlSen.setParam(u"P_CDOPERADOR", Variant(cdOperador));
        rdm.adqGrupo_CtrlSen.open();
        std::string flag = rdm.adqGrupo_CtrlSen.fieldText(u"IDUTCTRSENOP");
        // An empty flag reads as "N"; otherwise ASCII letters are upper-cased, so "s" becomes "S".
        if (host::EmptyString(flag)) return "N";
        for (char& c : flag) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return flag;
    } catch (...) {
        // The failure text takes the place of the flag, so getControleSenha, which compares with
        // "S", reads a failure as no control.
        return failureText(rdm, std::current_exception());
    }
}

Variant getControleSenha(TrdmControleSenha& rdm, const std::string& cdOperador,
                         const std::string& senha) {
    store::CursorScope cursor(rdm.adcControleSenha);
    // The slots are: 0 the result text, 1 the capitals demanded, 2 the digits demanded, 3 the
    // minimum length, and 4 the history depth when the password is a repeat.
    Variant::Array verdict{Variant("OK"), Variant(0), Variant(0), Variant(0), Variant(0)};
    std::int32_t counter = 1;

    reconnectIfDropped(rdm);
    rdm.adqParamSenha.close();
    rdm.adqParamSenha.open();

    // Control applies only when the policy's IDUTCTRLSEN is "S" and the group's flag is "S";
    // otherwise the result is "OK" with zeros.
    const bool control = rdm.adqParamSenhaIDUTCTRLSEN.asString() == "S" &&
                         getControleSenhaGrupoPrincipal(rdm, cdOperador) == "S";
    if (!control) return Variant(std::move(verdict));

    const std::string picture = rdm.adqParamSenhaCDPICTSENHA.asString();
    if (!host::EmptyString(picture)) {
        // For "XXXXXXXX[M1][N2]", Ver_Mask gives 1 for "[M" and 2 for "[N", and Tamanho_Senha
        // gives 8. Valida_Caracter counts A to Z for "L" and 0 to 9 otherwise.
        const std::int32_t m = TrdmControleSenha::Ver_Mask(picture, "[M");
        const std::int32_t u = TrdmControleSenha::Valida_Caracter(senha, "L");
        const std::int32_t n = TrdmControleSenha::Ver_Mask(picture, "[N");
        const std::int32_t d = TrdmControleSenha::Valida_Caracter(senha, "N");
        verdict[1] = Variant(m);
        verdict[2] = Variant(n);
        const std::int32_t l = TrdmControleSenha::Tamanho_Senha(host::Trim(picture).substr(0, 255));
        verdict[3] = Variant(l);

        // Measured on a view: no copy of the password is made.
        if (static_cast<std::size_t>(l) > host::Trim(senha).size()) {
            verdict[0] = Variant("ERRO_TAMANHO");
            return Variant(std::move(verdict));
        }
        // A demand of 0 is none; a demand of 1 capital against a password with no capitals gives
        // ERRO.
        if ((m != 0 && u < m) || (n != 0 && d < n)) {
            verdict[0] = Variant("ERRO");
            return Variant(std::move(verdict));
        }
    }

    const double depth = rdm.adqParamSenhaNRALTSENHREP.asFloat();
    rdm.adqControlSenha.close();
    rdm.adqControlSenha.setParam(u"P_CDOPERADOR", Variant(cdOperador));
    // The walk below reads no more than a whole depth of rows (none at all
    // when there is no depth): the store sends no more, however long the
    // history. Any other depth is never reached, and every row is read.
    const bool whole = depth >= 1 && depth <= 1e6 && std::floor(depth) == depth;
    // The row limit passed to open: a depth of 0 or less asks for 1 row (then returns just below),
    // a depth of 3 asks for 3, and a depth of 2.5 passes 0.
    rdm.adqControlSenha.open(depth <= 0 ? 1 : whole ? static_cast<std::size_t>(depth) : 0);
    // With no history or no depth, the verdict stays "OK".
    if (rdm.adqControlSenha.eof() || depth <= 0) return Variant(std::move(verdict));

    // Both encodings of the password exactly as typed, blanks included.
    const host::Criptografa& crypto = rdm.criptografa();
    const std::string current = crypto.CriptoPlus(senha);
    // The password is encoded both ways, so a history row stored in the older encoding still
    // counts as a repeat.
    const std::string legacy = crypto.Cripto(senha, host::Criptografa::kLegacyKey);
    while (!rdm.adqControlSenha.eof()) {
        const std::string stored = rdm.adqControlSenhaCDSENHALT.asString();
        // A match in either encoding gives ERRO_REPETE, with the depth in slot 4.
        if (stored == current || stored == legacy) {
            verdict[0] = Variant("ERRO_REPETE");
            verdict[4] = Variant(depth);
            return Variant(std::move(verdict));
        }
        // A depth that is not a whole number never equals the counter.
        if (static_cast<double>(counter) == depth) break;
        // With a depth of 3, rows 1, 2 and 3 are compared, and the break on row 3 ends the walk.
        ++counter;
        rdm.adqControlSenha.next();
    }
    return Variant(std::move(verdict));
}

Variant setSenhaOperador(TrdmControleSenha& rdm, const QString& cdOperador,
                         const QString& cdSenhOper, const QString& cdSenhOperWeb,
                         const QString& cdSenhAlt, datetime::DayCount dtAltSenha,
                         datetime::DayCount dtUltAtuSenh) {
    // The operator's update and the history insert commit together or are rolled back together.
    return inOneTransaction(rdm, [&] {
        store::Command& upd = rdm.acmUpdSenhaOperador;
        upd.setParam(u"P_CDOPERADOR", Variant(ansi(cdOperador)));
        upd.setParam(u"P_CDSENHOPER", Variant(ansi(cdSenhOper)));
        upd.setParam(u"P_CDSENHOPERWEB", Variant(ansi(cdSenhOperWeb)));
        upd.setParam(u"P_DTULTATUSENH", Variant(dtUltAtuSenh));
        upd.setParam(u"P_IDATUOPERADOR", Variant("A"));
        upd.execute();

        store::Command& ins = rdm.acmInsControlSenha;
        ins.setParam(u"P_CDOPERADOR", Variant(ansi(cdOperador)));
        ins.setParam(u"P_DTALTSENHA", Variant(dtAltSenha));
        ins.setParam(u"P_CDSENHALT", Variant(ansi(cdSenhAlt)));
        ins.setParam(u"P_IDATUCTRLSENHA", Variant("I"));
        ins.execute();
    });
}

Variant setBloqueiaSenha(TrdmControleSenha& rdm, const QString& cdOperador) {
    return inOneTransaction(rdm, [&] {
        rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(ansi(cdOperador)));
        rdm.acmBloqueiaSenha.execute();
    });
}

Variant getParamSenha(TrdmControleSenha& rdm) {
    store::CursorScope cursor(rdm.adcControleSenha);
    try {
        reconnectIfDropped(rdm);
        rdm.adqParamSenha.close();
        rdm.adqParamSenha.open();
        return rdm.dspParamSenha.data();
    } catch (...) {
        return Variant(failureText(rdm, std::current_exception()));
    }
}

// ---- on the module-wide data module ----

TrdmControleSenha& dataModule() {
    // The instance is made on first use from the host's environment settings.
    if (rdmControleSenha == nullptr) {
        rdmControleSenha = new TrdmControleSenha(host::HostSettings::fromEnvironment());
    }
    (void)host::TryConnect(rdmControleSenha->adcControleSenha);
    return *rdmControleSenha;
}

void unitFinalization() noexcept {
    delete rdmControleSenha;
    // Resetting the pointer lets a later dataModule call make a fresh instance.
    rdmControleSenha = nullptr;
}

// Each overload below runs its counterpart on the module-wide data module.
Variant getValOperador(const QString& cdOperador, const QString& cdFilial) {
    return getValOperador(dataModule(), cdOperador, cdFilial);
}

Variant getControlSenha(const QString& cdOperador) {
    return getControlSenha(dataModule(), cdOperador);
}

Variant getControleSenha(const std::string& cdOperador, const std::string& senha) {
    return getControleSenha(dataModule(), cdOperador, senha);
}

std::string getControleSenhaGrupoPrincipal(const std::string& cdOperador) {
    return getControleSenhaGrupoPrincipal(dataModule(), cdOperador);
}

Variant setSenhaOperador(const QString& cdOperador, const QString& cdSenhOper,
                         const QString& cdSenhOperWeb, const QString& cdSenhAlt,
                         datetime::DayCount dtAltSenha, datetime::DayCount dtUltAtuSenh) {
    return setSenhaOperador(dataModule(), cdOperador, cdSenhOper, cdSenhOperWeb, cdSenhAlt,
                            dtAltSenha, dtUltAtuSenh);
}

Variant setBloqueiaSenha(const QString& cdOperador) {
    return setBloqueiaSenha(dataModule(), cdOperador);
}

Variant getParamSenha() {
    return getParamSenha(dataModule());
}

}  // namespace cs::service
