#pragma once

#include <string>

#include "host/Criptografa.h"
#include "service/Operations.h"
#include "service/TrdmControleSenha.h"
#include "service/Verdict.h"
#include "store/Variant.h"

// The service calls and host routines the form makes, handed in. Texts are
// 8-bit. The lookups and updates report a failure as service::Failure, which
// the form shows with the name of the call; the verdict lets a failure travel.
namespace cs::dialog {

class SenhaServices {
public:
    virtual ~SenhaServices() = default;
    // Makes sure the data module exists and its store connection is open.
    virtual void connect() = 0;
    // The operator record packet, looked up by the 12-character code.
    [[nodiscard]] virtual Variant::Packet operatorRecord(const std::string& code,
                                                         const std::string& branch) = 0;
    [[nodiscard]] virtual Variant::Packet passwordHistory(const std::string& code) = 0;
    [[nodiscard]] virtual service::Verdict judgePassword(const std::string& code,
                                                         const std::string& password) = 0;
    virtual void storePassword(const service::PasswordUpdate& update) = 0;
    virtual void blockPassword(const std::string& code) = 0;
    [[nodiscard]] virtual service::Policy policy() = 0;
    // The upper-cased password-control flag of the operator's main group,
    // "N" when it has none.
    [[nodiscard]] virtual std::string mainGroupFlag(const std::string& code) = 0;
    // The stored encodings (CriptoPlus, SenhaOK) under the store's site key.
    [[nodiscard]] virtual const host::Criptografa& crypto() = 0;
};

// The service calls on a data module the caller owns.
class DataModuleServices : public SenhaServices {
public:
    explicit DataModuleServices(service::TrdmControleSenha& rdm) : rdm_(&rdm) {}

    void connect() override;
    Variant::Packet operatorRecord(const std::string& code, const std::string& branch) override;
    Variant::Packet passwordHistory(const std::string& code) override;
    service::Verdict judgePassword(const std::string& code, const std::string& password) override;
    void storePassword(const service::PasswordUpdate& update) override;
    void blockPassword(const std::string& code) override;
    service::Policy policy() override;
    std::string mainGroupFlag(const std::string& code) override;
    const host::Criptografa& crypto() override;

protected:
    DataModuleServices() = default;
    service::TrdmControleSenha* rdm_ = nullptr;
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
