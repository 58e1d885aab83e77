#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace cs::service {

class TrdmControleSenha;

// A lookup or update that failed, as the service reports it: the failure text
// (8-bit), made from the driver's message and the names involved, never from
// a bound value. The exported functions hand it back in place of their result;
// the form shows it with the name of the call.
class Failure : public std::runtime_error {
public:
    explicit Failure(std::string text);
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// The failure of a caught exception on the module's connection: the one place
// failure texts are made.
[[nodiscard]] Failure failureOf(const TrdmControleSenha& rdm, std::exception_ptr error);

}  // namespace cs::service
