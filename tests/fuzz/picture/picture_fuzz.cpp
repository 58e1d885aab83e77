// Fuzz target of the password picture rules. The input is a picture and a
// password at once; each routine is checked against a plain model of its rule:
// the digits of a tag up to its "]" (or the end), a count beyond the signed
// 32-bit range raising the invalid-integer error, the length prefix of the
// trimmed picture, and the counts of capitals and digits. The grammar a
// picture is set by never fails on any input, accepts only pictures the
// reader takes to mean what the grammar says, and accepts the plain writing
// of every meaning the reader gives that a password can meet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/Consiste.h"
#include "service/ConversionError.h"
#include "service/PasswordRules.h"
#include "service/PictureGrammar.h"
#include "service/TrdmControleSenha.h"

namespace {

using cs::service::TrdmControleSenha;

void require(bool ok) {
    if (!ok) std::abort();
}

// The count a tag demands, or -1 when it does not fit a signed 32-bit integer.
long long modelCount(std::string_view picture, std::string_view tag) {
    const std::size_t at = picture.find(tag);
    if (at == std::string_view::npos) return 0;
    std::string digits;
    for (std::size_t i = at; i < picture.size() && picture[i] != ']'; ++i) {
        if (picture[i] >= '0' && picture[i] <= '9') digits += picture[i];
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    digits.erase(0, first);
    if (digits.size() > 10 || (digits.size() == 10 && digits > "2147483647")) return -1;
    return std::stoll(digits);
}

void checkTag(std::string_view picture, std::string_view tag) {
    const long long want = modelCount(picture, tag);
    try {
        const std::int32_t got = TrdmControleSenha::Ver_Mask(picture, tag);
        require(want == got);
    } catch (const cs::service::ConversionError&) {
        require(want == -1);
    }
}

// The reader's meaning, or none when a count does not convert.
std::optional<cs::service::PictureDemands> readerMeaning(std::string_view picture) {
    try {
        return cs::service::readPicture(picture);
    } catch (const cs::service::ConversionError&) {
        return std::nullopt;
    }
}

void checkGrammar(std::string_view picture) {
    using cs::service::PictureDemands;
    const auto parsed = cs::service::parsePicture(picture);
    if (const auto* d = std::get_if<PictureDemands>(&parsed)) {
        require(readerMeaning(picture) == *d);
        require(d->minLength >= 1 && d->upperCase + d->digits <= d->minLength);
    }
    // A meaning the reader gives that some password meets, written plainly,
    // is accepted as that meaning (pictures are stored in 20 characters).
    const std::optional<PictureDemands> meant = readerMeaning(picture);
    if (!meant || meant->minLength < 1 || meant->upperCase < 0 || meant->digits < 0 ||
        static_cast<std::int64_t>(meant->upperCase) + meant->digits > meant->minLength) {
        return;
    }
    std::string plain(static_cast<std::size_t>(meant->minLength), 'X');
    if (meant->upperCase > 0) plain += "[M" + std::to_string(meant->upperCase) + "]";
    if (meant->digits > 0) plain += "[N" + std::to_string(meant->digits) + "]";
    if (plain.size() > 20) return;
    const auto again = cs::service::parsePicture(plain);
    require(std::holds_alternative<PictureDemands>(again) &&
            std::get<PictureDemands>(again) == *meant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkTag(text, "[M");
    checkTag(text, "[N");
    // A tag of any other text, as the routine takes any.
    if (size > 2) checkTag(text.substr(2), text.substr(0, 2));
    checkGrammar(text);

    const std::string_view trimmed = cs::host::Trim(text).substr(0, 255);
    const std::int32_t length = TrdmControleSenha::Tamanho_Senha(trimmed);
    const std::size_t bracket = trimmed.find('[');
    require(length >= 0 && length <= 255);
    require(static_cast<std::size_t>(length) ==
            (bracket == std::string_view::npos ? trimmed.size() : bracket));

    std::int32_t upper = 0;
    std::int32_t digits = 0;
    for (const char c : text) {
        upper += c >= 'A' && c <= 'Z';
        digits += c >= '0' && c <= '9';
    }
    require(TrdmControleSenha::Valida_Caracter(text, "L") == upper);
    require(TrdmControleSenha::Valida_Caracter(text, "N") == digits);
    require(TrdmControleSenha::Valida_Caracter(text, "l") == digits);
    return 0;
}
