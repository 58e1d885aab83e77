/*
 * Implements the host's small text helpers over 8-bit strings: trimming and blank tests treat
 * every byte from 0 to 32 as blank, Ajusta pads operator codes to a fixed width, Replicate repeats
 * text, and terminalTypes tests single characters.
 */
#include "host/Consiste.h"

#include <stdexcept>

namespace cs::host {
namespace {

bool blank(char c) noexcept {
    // The cast makes bytes above 127, which are negative as char, count as non-blank.
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

bool EmptyString(std::string_view s) noexcept {
    return Trim(s).empty();
}

std::string Ajusta(std::string_view code, int width) {
    std::size_t used = code.size();
    while (used > 0 && code[used - 1] == ' ') --used;
    // Trailing blanks are dropped before the width check, so "AB  " fits width 2, and a negative
    // width is always refused. For example, "7" at width 3 gives "7  ".
    if (width < 0 || used > static_cast<std::size_t>(width)) {
        throw std::invalid_argument("operator code longer than " + std::to_string(width) +
                                    " characters");
    }
    std::string out(code.substr(0, used));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

std::string Replicate(std::string_view s, int count) {
    std::string out;
    if (count <= 0) return out;
    out.reserve(s.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.append(s);
    return out;
}

std::string_view Trim(std::string_view s) noexcept {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool terminalTypes(unsigned char c) noexcept {
    return c == 32 || (c >= 44 && c <= 57) || (c >= 65 && c <= 90) || c == 92 || c == 95 ||
           (c >= 97 && c <= 122) || c == 199 || c == 231;
}

}  // namespace cs::host
