#pragma once

#include <QString>
#include <string>

#include "service/ServiceApi.h"
#include "service/TrdmControleSenha.h"
#include "store/DateTime.h"
#include "store/Variant.h"

// The password-policy service functions as the module exports them. Each
// works on a data module: the first overload takes it explicitly, the second
// uses the module-wide rdmControleSenha (made on first use).
//
// Results are variants: the lookups return a data packet, or a string with
// the failure text; the updates return "" or the failure text. Only
// getControleSenha lets a failure travel as an exception. These are made of
// the typed calls of service/Operations.h, and are the only place their
// variants and failure texts are made.
namespace cs::service {

// The operator record (nine fields, one row or none) for a code and branch.
[[nodiscard]] Variant getValOperador(TrdmControleSenha& rdm, const QString& cdOperador,
                                     const QString& cdFilial);
// The operator's password history, newest first.
[[nodiscard]] Variant getControlSenha(TrdmControleSenha& rdm, const QString& cdOperador);

// The verdict array [status, upper-case demand, digit demand, minimum length,
// depth or 0] for a proposed password, exactly as typed.
[[nodiscard]] Variant getControleSenha(TrdmControleSenha& rdm, const std::string& cdOperador,
                                       const std::string& senha);
// "N", the upper-cased password-control flag of the operator's main group,
// or a failure text. Never throws.
[[nodiscard]] std::string getControleSenhaGrupoPrincipal(TrdmControleSenha& rdm,
                                                         const std::string& cdOperador);

// Stores a changed password and the history row of the replaced one, in one
// transaction.
[[nodiscard]] Variant setSenhaOperador(TrdmControleSenha& rdm, const QString& cdOperador,
                                       const QString& cdSenhOper, const QString& cdSenhOperWeb,
                                       const QString& cdSenhAlt, datetime::DayCount dtAltSenha,
                                       datetime::DayCount dtUltAtuSenh);
// Blocks the operator's password, in one transaction.
[[nodiscard]] Variant setBloqueiaSenha(TrdmControleSenha& rdm, const QString& cdOperador);

// The password-policy row, as a data packet (or the failure text).
[[nodiscard]] Variant getParamSenha(TrdmControleSenha& rdm);

// The module-wide data module rdmControleSenha, made with the host's
// settings the first time anyone needs it and never freed by this system.
// It is the one place that makes it; it does not connect (every service call
// opens a dropped connection itself, and the form connects it).
TrdmControleSenha& globalDataModule();

// The unit's finalisation, run by the package's Finalize: frees the
// module-wide data module and closes its store connection (the next use
// creates a new one). It is done there, not at unload, because the host
// calls Finalize while its application and Qt's libraries are certainly
// alive; unload code also runs at process exit, after Qt's own globals
// (its list of database connections among them) are gone.
void unitFinalization() noexcept;

[[nodiscard]] CS_SERVICE_API Variant getValOperador(const QString& cdOperador,
                                                    const QString& cdFilial);
[[nodiscard]] CS_SERVICE_API Variant getControlSenha(const QString& cdOperador);
[[nodiscard]] CS_SERVICE_API Variant getControleSenha(const std::string& cdOperador,
                                                      const std::string& senha);
[[nodiscard]] CS_SERVICE_API std::string getControleSenhaGrupoPrincipal(
    const std::string& cdOperador);
[[nodiscard]] CS_SERVICE_API Variant setSenhaOperador(
    const QString& cdOperador, const QString& cdSenhOper, const QString& cdSenhOperWeb,
    const QString& cdSenhAlt, datetime::DayCount dtAltSenha, datetime::DayCount dtUltAtuSenh);
[[nodiscard]] CS_SERVICE_API Variant setBloqueiaSenha(const QString& cdOperador);
[[nodiscard]] Variant getParamSenha();

}  // namespace cs::service
