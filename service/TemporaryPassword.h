#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Temporary passwords an administrator hands an operator after a reset.
namespace cs::service {

// The characters a temporary password is made of: capitals, small letters
// and digits, without those a reader confuses (O and 0, I, l and 1, o, i).
inline constexpr std::string_view kUnambiguousCapitals = "ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::string_view kUnambiguousSmall = "abcdefghjkmnpqrstuvwxyz";
inline constexpr std::string_view kUnambiguousDigits = "23456789";

// The longest password a picture may demand of one.
inline constexpr std::int32_t kLongestTemporaryPassword = 64;

// A random password that meets a picture's demands (capitals, digits,
// minimum length), at least 10 characters long, from the kernel's
// cryptographic source (getrandom). Throws std::invalid_argument when the
// demands need more than kLongestTemporaryPassword characters, and
// std::runtime_error when the source fails.
[[nodiscard]] std::string temporaryPassword(std::int32_t capitals, std::int32_t digits,
                                            std::int32_t minLength);

}  // namespace cs::service
