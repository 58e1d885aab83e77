#pragma once

#include <string>
#include <string_view>

#include "host/DllExport.h"

// Small text routines of the host library, over 8-bit strings.
namespace cs::host {

// True when the text holds nothing but blanks and control characters.
[[nodiscard]] CS_DLL_EXPORT bool EmptyString(std::string_view s) noexcept;

// Brings an operator code to its fixed width by right-padding with blanks.
// A code longer than the width (trailing blanks aside) is refused with
// std::invalid_argument, never cut: a cut code could name another operator.
[[nodiscard]] CS_DLL_EXPORT std::string Ajusta(std::string_view code, int width);

// s repeated count times; nothing for a count of 0 or less.
[[nodiscard]] CS_DLL_EXPORT std::string Replicate(std::string_view s, int count);

// Whether a terminal types the character (Windows-1252) from either of its
// keyboards: the blank, ", - . /", digits, letters, "\", "_", "Ç" and "ç".
// A password holding any other could never be typed at the till.
[[nodiscard]] CS_DLL_EXPORT bool terminalTypes(unsigned char c) noexcept;

// Leading and trailing characters with codes 0 to 32 removed.
[[nodiscard]] CS_DLL_EXPORT std::string_view Trim(std::string_view s) noexcept;

}  // namespace cs::host
