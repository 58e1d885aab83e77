#pragma once

#include <QString>
#include <string>

#include "host/Criptografa.h"
#include "service/TrdmControleSenha.h"
#include "store/DateTime.h"
#include "store/Variant.h"

// The service functions and host routines the form calls, handed in.
namespace cs::dialog {

class SenhaServices {
public:
    virtual ~SenhaServices() = default;
    // Makes sure the data module exists and its store connection is open.
    virtual void connect() = 0;
    [[nodiscard]] virtual Variant getValOperador(const QString& cdOperador,
                                                 const QString& cdFilial) = 0;
    [[nodiscard]] virtual Variant getControlSenha(const QString& cdOperador) = 0;
    [[nodiscard]] virtual Variant getControleSenha(const std::string& cdOperador,
                                                   const std::string& senha) = 0;
    [[nodiscard]] virtual Variant setSenhaOperador(const QString& cdOperador,
                                                   const QString& cdSenhOper,
                                                   const QString& cdSenhOperWeb,
                                                   const QString& cdSenhAlt,
                                                   datetime::DayCount dtAltSenha,
                                                   datetime::DayCount dtUltAtuSenh) = 0;
    [[nodiscard]] virtual Variant setBloqueiaSenha(const QString& cdOperador) = 0;
    [[nodiscard]] virtual Variant getParamSenha() = 0;
    // The stored encodings (CriptoPlus, SenhaOK) under the store's site key.
    [[nodiscard]] virtual const host::Criptografa& crypto() = 0;
};

// The service functions on a data module the caller owns.
class DataModuleServices : public SenhaServices {
public:
    explicit DataModuleServices(service::TrdmControleSenha& rdm) : rdm_(&rdm) {}

    void connect() override;
    Variant getValOperador(const QString& cdOperador, const QString& cdFilial) override;
    Variant getControlSenha(const QString& cdOperador) override;
    Variant getControleSenha(const std::string& cdOperador, const std::string& senha) override;
    Variant setSenhaOperador(const QString& cdOperador, const QString& cdSenhOper,
                             const QString& cdSenhOperWeb, const QString& cdSenhAlt,
                             datetime::DayCount dtAltSenha,
                             datetime::DayCount dtUltAtuSenh) override;
    Variant setBloqueiaSenha(const QString& cdOperador) override;
    Variant getParamSenha() override;
    const host::Criptografa& crypto() override;

protected:
    DataModuleServices() = default;
    service::TrdmControleSenha* rdm_ = nullptr;
};

// The service functions on the module-wide rdmControleSenha, created on the
// first connect() with the host's settings and never freed; every connect()
// sets its connection connected again.
class GlobalDataModuleServices final : public DataModuleServices {
public:
    GlobalDataModuleServices() = default;
    void connect() override;
};

}  // namespace cs::dialog
