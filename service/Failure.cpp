#include "service/Failure.h"

#include "host/Qel_morvane.h"
#include "service/TrdmControleSenha.h"
#include "store/Cp1252.h"

namespace cs::service {

// what() is UTF-8, as every exception text of the system.
Failure::Failure(std::string text)
    : std::runtime_error(cp1252::toUnicode(text).toStdString()), text_(std::move(text)) {}

Failure failureOf(const TrdmControleSenha& rdm, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& f) {
        return f;
    } catch (const std::exception& e) {
        return Failure(host::ADOExceptionMessage(e, rdm.adcControleSenha, {}));
    } catch (...) {
        return Failure(host::ADOExceptionMessage(std::runtime_error("unexpected failure"),
                                                 rdm.adcControleSenha, {}));
    }
}

}  // namespace cs::service
