// The password picture rules of the data module: minimum length, demanded
// upper-case letters and digits, and the counts in a password.
#include <limits>

#include "service/ConversionError.h"
#include "service/TrdmControleSenha.h"

namespace cs::service {

std::int32_t TrdmControleSenha::Ver_Mask(std::string_view picture, std::string_view tag) {
    std::string digits = "0";
    const std::size_t start = tag.empty() ? std::string_view::npos : picture.find(tag);
    if (start != std::string_view::npos) {
        // A tag without its "]" takes the digits up to the end of the picture.
        for (std::size_t i = start; i < picture.size() && picture[i] != ']'; ++i) {
            if (picture[i] >= '0' && picture[i] <= '9') digits.push_back(picture[i]);
        }
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            throw ConversionError("'" + digits + "' is not a valid integer value");
        }
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t TrdmControleSenha::Valida_Caracter(std::string_view password, std::string_view kind) {
    const bool letters = kind == "L";
    std::int32_t count = 0;
    for (const char c : password) {
        if (letters ? (c >= 'A' && c <= 'Z') : (c >= '0' && c <= '9')) ++count;
    }
    return count;
}

std::int32_t TrdmControleSenha::Tamanho_Senha(std::string_view picture) {
    const std::size_t p = picture.find('[');
    return static_cast<std::int32_t>(p == std::string_view::npos ? picture.size() : p);
}

}  // namespace cs::service
