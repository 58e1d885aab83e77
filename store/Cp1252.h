#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

#include "store/StoreExport.h"

// Passwords and store texts are 8-bit Windows-1252 strings inside the system
// (the digests are computed over those bytes). These two functions are the
// only conversions between that form and Unicode text.
namespace cs::cp1252 {

// Unicode to Windows-1252. Throws store::Error(Kind::Encoding) for a character
// that has no 8-bit form; the message names the character's code point only.
[[nodiscard]] CS_STORE_EXPORT std::string fromUnicode(QStringView text);

// Windows-1252 to Unicode. Total: the five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows does, so
// every byte string survives the round trip.
[[nodiscard]] CS_STORE_EXPORT QString toUnicode(std::string_view bytes);

// UTF-8 to Windows-1252 into out, with no other copy of the text on the
// heap (for a password typed at a terminal): out is reserved once to the
// input's length and filled. False, with out wiped and empty, when the input
// is not UTF-8 or a character has no 8-bit form.
[[nodiscard]] CS_STORE_EXPORT bool fromUtf8Into(std::string_view utf8, std::string& out) noexcept;

// True when every character of text has a Windows-1252 form.
[[nodiscard]] CS_STORE_EXPORT bool representable(QStringView text) noexcept;

// The same two conversions with UTF-8 on the Unicode side (the SQLite
// store's text), with the same results and errors.
[[nodiscard]] CS_STORE_EXPORT std::string fromUtf8(std::string_view utf8);
[[nodiscard]] CS_STORE_EXPORT std::string toUtf8(std::string_view bytes);

}  // namespace cs::cp1252
