/*
 * Forwards each SenhaServices call to the service function of the same purpose on the data module.
 * need() turns a missing module into std::logic_error. A module handed to the public constructor
 * is always present. The protected default constructor leaves the pointer null until
 * GlobalDataModuleServices::connect() sets it, so on that class connect() must run before any
 * other call. The actor goes with the calls that count, record or change something; judgePassword
 * gets only its clock.
 */
#include "dialog/logic/Services.h"

#include <stdexcept>

#include "service/Srv_rev00015.h"

namespace cs::dialog {
namespace {

service::TrdmControleSenha& need(service::TrdmControleSenha* rdm) {
    // Reached only on the global variant before its first connect(); every call goes through here,
    // so none of them touches a null module.
    if (rdm == nullptr) throw std::logic_error("the data module is not connected");
    return *rdm;
}

}  // namespace

void DataModuleServices::connect() {
    // The module is the caller's own, so connect() only sets its connection connected.
    need(rdm_).adcControleSenha.setConnected(true);
}

void DataModuleServices::verifySiteKey() {
    service::verifySiteKey(need(rdm_));
}

Variant::Packet DataModuleServices::operatorRecord(const std::string& code,
                                                   const std::string& branch) {
    return service::operatorRecord(need(rdm_), code, branch);
}

Variant::Packet DataModuleServices::passwordHistory(const std::string& code, double depth) {
    return service::comparedHistory(need(rdm_), code, depth);
}

std::int32_t DataModuleServices::wrongAttempts(const std::string& code) {
    return service::wrongAttemptTally(need(rdm_), code);
}

std::optional<service::PasswordWindow> DataModuleServices::openPasswordWindow(
    const std::string& code) {
    return service::openPasswordWindow(need(rdm_), code);
}

service::CurrentPasswordCheck DataModuleServices::checkCurrentPassword(
    const std::string& code, const std::string& typedCurrent,
    const std::optional<service::PasswordWindow>& window) {
    // The actor goes with the check, so a wrong password is counted for this actor.
    return service::checkCurrentPassword(need(rdm_), code, typedCurrent, actor_, window);
}

service::Verdict DataModuleServices::judgePassword(const std::string& code,
                                                   const std::string& password,
                                                   const std::string& typedCurrent) {
    // Judging records nothing, so only the actor's clock goes with it, for the rules that depend
    // on time.
    return service::judgePassword(need(rdm_), code, password, typedCurrent, actor_.clock);
}

void DataModuleServices::recordRefusal(const std::string& code, const std::string& rule) {
    service::recordRefusal(need(rdm_), code, rule, actor_);
}

service::ChangeResult DataModuleServices::changePassword(const std::string& code,
                                                         const std::string& typedCurrent,
                                                         const std::string& newPassword) {
    return service::changePassword(need(rdm_), code, typedCurrent, newPassword, actor_);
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

std::optional<service::PasswordSituation> DataModuleServices::passwordSituation(
    const std::string& code) {
    return service::passwordSituation(need(rdm_), code, actor_);
}

void DataModuleServices::recordIdleClose(const std::string& code) {
    service::recordIdleClose(need(rdm_), code, actor_);
}

void GlobalDataModuleServices::connect() {
    // Taken again on every connect(); the service call makes the module the first time.
    rdm_ = &service::globalDataModule();
    rdm_->adcControleSenha.setConnected(true);
}

}  // namespace cs::dialog
