#pragma once

#include <stdexcept>
#include <string>

namespace cs::service {

// A text that cannot be read as a signed 32-bit integer (a picture tag with
// too many digits). It ends a policy evaluation.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace cs::service
