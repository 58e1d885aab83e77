#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/TrdmControleSenha.h"
#include "service/Verdict.h"
#include "store/Variant.h"

// The service calls the form makes, handed in. Texts are 8-bit. The lookups
// and updates report a failure as service::Failure, which the form shows
// with the name of the call; the verdict lets a failure travel.
namespace cs::dialog {

class SenhaServices {
public:
    virtual ~SenhaServices() = default;
    // Makes sure the data module exists and its store connection is open.
    virtual void connect() = 0;
    // Refuses a terminal whose site key is not the store's
    // (service::ForeignSiteKey), before any password is judged.
    virtual void verifySiteKey() = 0;
    // The operator record packet, looked up by the 12-character code.
    [[nodiscard]] virtual Variant::Packet operatorRecord(const std::string& code,
                                                         const std::string& branch) = 0;
    // The history rows a repetition depth compares, newest first
    // (service::comparedHistory): never the whole history of a long one.
    [[nodiscard]] virtual Variant::Packet passwordHistory(const std::string& code,
                                                          double depth) = 0;
    // The stored tally of wrong current passwords.
    [[nodiscard]] virtual std::int32_t wrongAttempts(const std::string& code) = 0;
    // The operator's password as it stands when the form opens; empty when
    // there is no such operator.
    [[nodiscard]] virtual std::optional<service::PasswordWindow> openPasswordWindow(
        const std::string& code) = 0;
    // The typed current password against the store; a wrong one is counted
    // (and may warn or block) before this returns, unless it was current
    // within the window and another terminal's change replaced it.
    [[nodiscard]] virtual service::CurrentPasswordCheck checkCurrentPassword(
        const std::string& code, const std::string& typedCurrent,
        const std::optional<service::PasswordWindow>& window) = 0;
    // The typed current password lets the least-different rule judge.
    [[nodiscard]] virtual service::Verdict judgePassword(const std::string& code,
                                                         const std::string& password,
                                                         const std::string& typedCurrent) = 0;
    // Records the policy rule a new password broke.
    virtual void recordRefusal(const std::string& code, const std::string& rule) = 0;
    // The guarded change: stored only while the typed current password still
    // opens the operator's row.
    [[nodiscard]] virtual service::ChangeResult changePassword(const std::string& code,
                                                               const std::string& typedCurrent,
                                                               const std::string& newPassword) = 0;
    [[nodiscard]] virtual service::Policy policy() = 0;
    // The upper-cased password-control flag of the operator's main group,
    // "N" when it has none.
    [[nodiscard]] virtual std::string mainGroupFlag(const std::string& code) = 0;
    // The stored encodings (CriptoPlus, SenhaOK) under the store's site key.
    [[nodiscard]] virtual const host::Criptografa& crypto() = 0;
    // The password's situation (expiring, expired, must change, ...); empty
    // when there is no such operator.
    [[nodiscard]] virtual std::optional<service::PasswordSituation> passwordSituation(
        const std::string& code) = 0;
    // Records that the form closed itself for want of use.
    virtual void recordIdleClose(const std::string& code) = 0;
};

// The service calls on a data module the caller owns, acting as the given
// actor (this terminal by default).
class DataModuleServices : public SenhaServices {
public:
    explicit DataModuleServices(service::TrdmControleSenha& rdm,
                                service::Actor actor = service::Actor::thisTerminal())
        : rdm_(&rdm), actor_(std::move(actor)) {}

    void connect() override;
    void verifySiteKey() override;
    Variant::Packet operatorRecord(const std::string& code, const std::string& branch) override;
    Variant::Packet passwordHistory(const std::string& code, double depth) override;
    std::int32_t wrongAttempts(const std::string& code) override;
    std::optional<service::PasswordWindow> openPasswordWindow(const std::string& code) override;
    service::CurrentPasswordCheck checkCurrentPassword(
        const std::string& code, const std::string& typedCurrent,
        const std::optional<service::PasswordWindow>& window) override;
    service::Verdict judgePassword(const std::string& code, const std::string& password,
                                   const std::string& typedCurrent) override;
    void recordRefusal(const std::string& code, const std::string& rule) override;
    service::ChangeResult changePassword(const std::string& code, const std::string& typedCurrent,
                                         const std::string& newPassword) override;
    service::Policy policy() override;
    std::string mainGroupFlag(const std::string& code) override;
    const host::Criptografa& crypto() override;
    std::optional<service::PasswordSituation> passwordSituation(const std::string& code) override;
    void recordIdleClose(const std::string& code) override;

protected:
    DataModuleServices() : actor_(service::Actor::thisTerminal()) {}
    service::TrdmControleSenha* rdm_ = nullptr;
    service::Actor actor_;
};

// The service calls on the module-wide rdmControleSenha: the first connect()
// has it made (service::globalDataModule), and every connect() sets its
// connection connected again.
class GlobalDataModuleServices final : public DataModuleServices {
public:
    GlobalDataModuleServices() = default;
    void connect() override;
};

}  // namespace cs::dialog
