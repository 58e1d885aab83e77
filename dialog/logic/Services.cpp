#include "dialog/logic/Services.h"

#include <stdexcept>

#include "service/Srv_rev00015.h"

namespace cs::dialog {
namespace {

service::TrdmControleSenha& need(service::TrdmControleSenha* rdm) {
    if (rdm == nullptr) throw std::logic_error("the data module is not connected");
    return *rdm;
}

}  // namespace

void DataModuleServices::connect() {
    need(rdm_).adcControleSenha.setConnected(true);
}

Variant DataModuleServices::getValOperador(const QString& cdOperador, const QString& cdFilial) {
    return service::getValOperador(need(rdm_), cdOperador, cdFilial);
}

Variant DataModuleServices::getControlSenha(const QString& cdOperador) {
    return service::getControlSenha(need(rdm_), cdOperador);
}

Variant DataModuleServices::getControleSenha(const std::string& cdOperador,
                                             const std::string& senha) {
    return service::getControleSenha(need(rdm_), cdOperador, senha);
}

Variant DataModuleServices::setSenhaOperador(const QString& cdOperador, const QString& cdSenhOper,
                                             const QString& cdSenhOperWeb, const QString& cdSenhAlt,
                                             datetime::DayCount dtAltSenha,
                                             datetime::DayCount dtUltAtuSenh) {
    return service::setSenhaOperador(need(rdm_), cdOperador, cdSenhOper, cdSenhOperWeb, cdSenhAlt,
                                     dtAltSenha, dtUltAtuSenh);
}

Variant DataModuleServices::setBloqueiaSenha(const QString& cdOperador) {
    return service::setBloqueiaSenha(need(rdm_), cdOperador);
}

Variant DataModuleServices::getParamSenha() {
    return service::getParamSenha(need(rdm_));
}

const host::Criptografa& DataModuleServices::crypto() {
    return need(rdm_).criptografa();
}

void GlobalDataModuleServices::connect() {
    if (service::rdmControleSenha == nullptr) {
        service::rdmControleSenha =
            new service::TrdmControleSenha(host::HostSettings::fromEnvironment());
    }
    rdm_ = service::rdmControleSenha;
    rdm_->adcControleSenha.setConnected(true);
}

}  // namespace cs::dialog
