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

Variant::Packet DataModuleServices::operatorRecord(const std::string& code,
                                                   const std::string& branch) {
    return service::operatorRecord(need(rdm_), code, branch);
}

Variant::Packet DataModuleServices::passwordHistory(const std::string& code) {
    return service::passwordHistory(need(rdm_), code);
}

service::Verdict DataModuleServices::judgePassword(const std::string& code,
                                                   const std::string& password) {
    return service::judgePassword(need(rdm_), code, password);
}

void DataModuleServices::storePassword(const service::PasswordUpdate& update) {
    service::storePassword(need(rdm_), update);
}

void DataModuleServices::blockPassword(const std::string& code) {
    service::blockPassword(need(rdm_), code);
}

service::Policy DataModuleServices::policy() {
    return service::readPolicy(need(rdm_));
}

std::string DataModuleServices::mainGroupFlag(const std::string& code) {
    return service::mainGroupFlag(need(rdm_), code);
}

const host::Criptografa& DataModuleServices::crypto() {
    return need(rdm_).criptografa();
}

void GlobalDataModuleServices::connect() {
    rdm_ = &service::globalDataModule();
    rdm_->adcControleSenha.setConnected(true);
}

}  // namespace cs::dialog
