#include "service/PasswordRules.h"

#include "host/Consiste.h"
#include "service/Blocklist.h"
#include "service/TrdmControleSenha.h"

namespace cs::service {

std::optional<std::size_t> firstUntypable(std::string_view password) noexcept {
    for (std::size_t i = 0; i < password.size(); ++i) {
        if (!host::terminalTypes(static_cast<unsigned char>(password[i]))) return i + 1;
    }
    return std::nullopt;
}

PictureDemands readPicture(std::string_view picture) {
    PictureDemands d;
    d.upperCase = TrdmControleSenha::Ver_Mask(picture, "[M");
    d.digits = TrdmControleSenha::Ver_Mask(picture, "[N");
    d.minLength = TrdmControleSenha::Tamanho_Senha(host::Trim(picture).substr(0, 255));
    return d;
}

RuleCode lengthRule(const PictureDemands& d, std::string_view password) noexcept {
    // Leading and trailing blanks do not count toward the length.
    return static_cast<std::size_t>(d.minLength) > host::Trim(password).size() ? RuleCode::TooShort
                                                                               : RuleCode::Met;
}

RuleCode capitalsRule(const PictureDemands& d, std::string_view password) noexcept {
    return d.upperCase != 0 && TrdmControleSenha::Valida_Caracter(password, "L") < d.upperCase
               ? RuleCode::FewCapitals
               : RuleCode::Met;
}

RuleCode digitsRule(const PictureDemands& d, std::string_view password) noexcept {
    return d.digits != 0 && TrdmControleSenha::Valida_Caracter(password, "N") < d.digits
               ? RuleCode::FewDigits
               : RuleCode::Met;
}

RuleCode firstPictureRefusal(const PictureDemands& d, std::string_view password) noexcept {
    for (const PictureRule rule : kPictureRules) {
        if (const RuleCode code = rule(d, password); code != RuleCode::Met) return code;
    }
    return RuleCode::Met;
}

RuleCode commonRule(std::string_view password, const std::vector<std::string>& personalWords) {
    const BlocklistForms forms = blocklistForms(password);
    return commonPassword(forms) || holdsPersonalWord(forms, personalWords) ? RuleCode::Common
                                                                            : RuleCode::Met;
}

RuleCode historyRule(const host::Criptografa& crypto, std::string_view password, double depth,
                     const std::optional<std::string>& inUse, const HistoryRows& rows) {
    if (depth <= 0) return RuleCode::Met;
    std::optional<std::string> stored = rows();
    if (!stored && !inUse) return RuleCode::Met;
    // The password exactly as typed, blanks included, under every scheme
    // the store has used: each encoding made once, when a value of its
    // scheme is first met.
    host::EncodingMatcher matcher(crypto, password);
    const auto same = [&](const std::string& encoded) { return matcher.matches(encoded); };
    if (inUse && same(*inUse)) return RuleCode::Repeated;
    for (std::int32_t counter = 1; stored; ++counter) {
        if (same(*stored)) return RuleCode::Repeated;
        // A depth that is not a whole number never equals the counter.
        if (static_cast<double>(counter) == depth) break;
        stored = rows();
    }
    return RuleCode::Met;
}

VerdictStatus verdictStatus(RuleCode code) noexcept {
    switch (code) {
        case RuleCode::TooShort:
            return VerdictStatus::TooShort;
        case RuleCode::FewCapitals:
        case RuleCode::FewDigits:
        case RuleCode::Common:
            return VerdictStatus::Composition;
        case RuleCode::Repeated:
            return VerdictStatus::Repeated;
        case RuleCode::Met:
            break;
    }
    return VerdictStatus::Accepted;
}

}  // namespace cs::service
