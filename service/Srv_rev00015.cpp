#include "service/Srv_rev00015.h"

#include "service/Operations.h"
#include "store/Cp1252.h"

namespace cs::service {
namespace {

std::string ansi(const QString& wide) {
    return cp1252::fromUnicode(wide);
}

// A lookup's result: its data packet, or the failure text in its place.
template <class Work>
Variant packetOrFailure(TrdmControleSenha& rdm, Work&& work) {
    try {
        return Variant(work());
    } catch (...) {
        return Variant(failureOf(rdm, std::current_exception()).text());
    }
}

// An update's result: "" when it went well, else the failure text. The
// arguments are converted first (a failure there is a failure text too); a
// failure of the rollback itself leaves as an exception.
template <class Convert, class Work>
Variant emptyOrFailure(TrdmControleSenha& rdm, Convert&& convert, Work&& work) {
    decltype(convert()) arguments;
    try {
        arguments = convert();
    } catch (...) {
        return Variant(failureOf(rdm, std::current_exception()).text());
    }
    try {
        work(arguments);
        return Variant("");
    } catch (const Failure& f) {
        return Variant(f.text());
    }
}

}  // namespace

Variant getValOperador(TrdmControleSenha& rdm, const QString& cdOperador, const QString& cdFilial) {
    return packetOrFailure(rdm,
                           [&] { return operatorRecord(rdm, ansi(cdOperador), ansi(cdFilial)); });
}

Variant getControlSenha(TrdmControleSenha& rdm, const QString& cdOperador) {
    return packetOrFailure(rdm, [&] { return passwordHistory(rdm, ansi(cdOperador)); });
}

std::string getControleSenhaGrupoPrincipal(TrdmControleSenha& rdm, const std::string& cdOperador) {
    try {
        return mainGroupFlag(rdm, cdOperador);
    } catch (...) {
        return failureOf(rdm, std::current_exception()).text();
    }
}

Variant getControleSenha(TrdmControleSenha& rdm, const std::string& cdOperador,
                         const std::string& senha) {
    return verdictArray(judgePassword(rdm, cdOperador, senha));
}

Variant setSenhaOperador(TrdmControleSenha& rdm, const QString& cdOperador,
                         const QString& cdSenhOper, const QString& cdSenhOperWeb,
                         const QString& cdSenhAlt, datetime::DayCount dtAltSenha,
                         datetime::DayCount dtUltAtuSenh) {
    return emptyOrFailure(
        rdm,
        [&] {
            return PasswordUpdate{ansi(cdOperador), ansi(cdSenhOper), ansi(cdSenhOperWeb),
                                  ansi(cdSenhAlt),  dtAltSenha,       dtUltAtuSenh};
        },
        [&](const PasswordUpdate& u) { storePassword(rdm, u); });
}

Variant setBloqueiaSenha(TrdmControleSenha& rdm, const QString& cdOperador) {
    return emptyOrFailure(
        rdm, [&] { return ansi(cdOperador); },
        [&](const std::string& code) { blockPassword(rdm, code); });
}

Variant getParamSenha(TrdmControleSenha& rdm) {
    return packetOrFailure(rdm, [&] { return policyPacket(rdm); });
}

// ---- on the module-wide data module ----

TrdmControleSenha& globalDataModule() {
    if (rdmControleSenha == nullptr) {
        rdmControleSenha = new TrdmControleSenha(host::HostSettings::fromEnvironment());
    }
    return *rdmControleSenha;
}

void unitFinalization() noexcept {
    delete rdmControleSenha;
    rdmControleSenha = nullptr;
}

Variant getValOperador(const QString& cdOperador, const QString& cdFilial) {
    return getValOperador(globalDataModule(), cdOperador, cdFilial);
}

Variant getControlSenha(const QString& cdOperador) {
    return getControlSenha(globalDataModule(), cdOperador);
}

Variant getControleSenha(const std::string& cdOperador, const std::string& senha) {
    return getControleSenha(globalDataModule(), cdOperador, senha);
}

std::string getControleSenhaGrupoPrincipal(const std::string& cdOperador) {
    return getControleSenhaGrupoPrincipal(globalDataModule(), cdOperador);
}

Variant setSenhaOperador(const QString& cdOperador, const QString& cdSenhOper,
                         const QString& cdSenhOperWeb, const QString& cdSenhAlt,
                         datetime::DayCount dtAltSenha, datetime::DayCount dtUltAtuSenh) {
    return setSenhaOperador(globalDataModule(), cdOperador, cdSenhOper, cdSenhOperWeb, cdSenhAlt,
                            dtAltSenha, dtUltAtuSenh);
}

Variant setBloqueiaSenha(const QString& cdOperador) {
    return setBloqueiaSenha(globalDataModule(), cdOperador);
}

Variant getParamSenha() {
    return getParamSenha(globalDataModule());
}

}  // namespace cs::service
