/*
 * Implements each password rule as a small function returning a RuleCode. readPicture reads the
 * picture's demands once, and firstPictureRefusal judges them in kPictureRules order. The run,
 * sequence and difference counts are judged against optional limits, beside minimum-age hours and
 * the blocklist check. The history and recent walks pull rows lazily from a callback and compare
 * them through an EncodingMatcher. verdictStatus folds each code into the verdict's coarser
 * status.
 */
#include "service/PasswordRules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/Consiste.h"
#include "service/Blocklist.h"
#include "service/TrdmControleSenha.h"

namespace cs::service {

std::optional<std::size_t> firstUntypable(std::string_view password) noexcept {
    for (std::size_t i = 0; i < password.size(); ++i) {
        // Adds 1 so positions count from 1: a bad third character gives 3.
        if (!host::terminalTypes(static_cast<unsigned char>(password[i]))) return i + 1;
    }
    return std::nullopt;
}

PictureDemands readPicture(std::string_view picture) {
    PictureDemands d;
    d.upperCase = TrdmControleSenha::Ver_Mask(picture, "[M");
    d.digits = TrdmControleSenha::Ver_Mask(picture, "[N");
    // Cut after trimming, so leading blanks do not use up the 255 characters.
    d.minLength = TrdmControleSenha::Tamanho_Senha(host::Trim(picture).substr(0, 255));
    return d;
}

RuleCode lengthRule(const PictureDemands& d, std::string_view password) noexcept {
    // Leading and trailing blanks do not count toward the length.
    return static_cast<std::size_t>(d.minLength) > host::Trim(password).size() ? RuleCode::TooShort
                                                                               : RuleCode::Met;
}

RuleCode capitalsRule(const PictureDemands& d, std::string_view password) noexcept {
    // A zero demand never refuses and skips the Valida_Caracter count altogether; the digits rule
    // below works the same way.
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
    // Stops at the first non-Met code, so a short password reports TooShort even if it also lacks
    // capitals or digits.
    for (const PictureRule rule : kPictureRules) {
        if (const RuleCode code = rule(d, password); code != RuleCode::Met) return code;
    }
    return RuleCode::Met;
}

std::int32_t longestRun(std::string_view password) noexcept {
    std::int32_t longest = 0;
    std::int32_t run = 0;
    for (std::size_t i = 0; i < password.size(); ++i) {
        // The run resets to 1 at each change: "abbbc" gives runs 1,1,2,3,1, so the longest is 3;
        // an empty password leaves 0.
        run = i > 0 && password[i] == password[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

namespace {

// A digit or a letter as a position in its own alphabet (letters without
// case), and which alphabet; -1 for any other character.
int alphabetOf(char c, int& position) noexcept {
    if (c >= '0' && c <= '9') {
        position = c - '0';
        return 0;
    }
    // Only ASCII capitals are folded; any byte that is neither digit nor ASCII letter gets -1.
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower >= 'a' && lower <= 'z') {
        position = lower - 'a';
        return 1;
    }
    return -1;
}

}  // namespace

std::int32_t longestSequence(std::string_view password) noexcept {
    // A non-empty password scores at least 1, even when no character is a digit or letter.
    std::int32_t longest = password.empty() ? 0 : 1;
    std::int32_t up = 1;
    std::int32_t down = 1;
    int lastKind = -1;
    int lastPosition = 0;
    for (const char c : password) {
        int position = 0;
        const int kind = alphabetOf(c, position);
        // Kind -1 never continues anything, and a digit never continues a letter, so "9a" resets
        // both counters; lastKind starts at -1, so the first character always starts afresh.
        const bool same = kind >= 0 && kind == lastKind;
        // "aBcD" has positions 0,1,2,3 of one kind, so up reaches 4; "za" does not continue, since
        // 0 is not 25 + 1.
        up = same && position == lastPosition + 1 ? up + 1 : 1;
        down = same && position == lastPosition - 1 ? down + 1 : 1;
        longest = std::max({longest, up, down});
        lastKind = kind;
        lastPosition = position;
    }
    return longest;
}

RuleCode runRule(std::optional<std::int32_t> limit, std::string_view password) noexcept {
    // Only strictly longer than the limit refuses: limit 3 allows "aaa" and refuses "aaaa".
    return limit && longestRun(password) > *limit ? RuleCode::LongRun : RuleCode::Met;
}

RuleCode sequenceRule(std::optional<std::int32_t> limit, std::string_view password) noexcept {
    return limit && longestSequence(password) > *limit ? RuleCode::LongSequence : RuleCode::Met;
}

std::int32_t differentCharacters(std::string_view current, std::string_view password) noexcept {
    std::array<std::int32_t, 256> left{};
    // Each byte of the new password consumes one count of the same byte, so duplicates match only
    // as often as they occur: "aab" after "abc" leaves one 'a' over, giving 1.
    for (const char c : current) ++left[static_cast<unsigned char>(c)];
    std::int32_t different = 0;
    for (const char c : password) {
        std::int32_t& n = left[static_cast<unsigned char>(c)];
        if (n > 0) {
            --n;
        } else {
            ++different;
        }
    }
    return different;
}

RuleCode differenceRule(std::optional<std::int32_t> least, std::optional<std::string_view> current,
                        std::string_view password) noexcept {
    // With least 2, "abc123" after "abc124" differs by 1, giving TooSimilar.
    return least && current && differentCharacters(*current, password) < *least
               ? RuleCode::TooSimilar
               : RuleCode::Met;
}

std::int32_t hoursBeforeChange(std::optional<std::int32_t> minimumAgeHours,
                               std::optional<double> lastChange, double now) noexcept {
    if (!minimumAgeHours || !lastChange) return 0;
    // Day counts become hours: a change 0.5 day ago (lastChange - now = -0.5) under a 24-hour
    // minimum leaves -12 + 24 = 12 hours.
    const double hoursLeft = (*lastChange - now) * 24.0 + *minimumAgeHours;
    // To the millisecond the store keeps: the very moment the age is reached is free.
    const long long msLeft =
        std::llround(std::min(hoursLeft, double(*minimumAgeHours)) * 3600000.0);
    // Zero or less means the age is reached; otherwise the division rounds up, so 12.5 hours
    // (45,000,000 ms) gives 13 and exactly 12 hours gives 12.
    if (msLeft <= 0) return 0;
    // A clock set back leaves at most the whole minimum.
    return static_cast<std::int32_t>((msLeft + 3599999) / 3600000);
}

RuleCode commonRule(std::string_view password, const std::vector<std::string>& personalWords) {
    // The forms are built once and shared by the shipped-list check and the personal-words check.
    const BlocklistForms forms = blocklistForms(password);
    return commonPassword(forms) || holdsPersonalWord(forms, personalWords) ? RuleCode::Common
                                                                            : RuleCode::Met;
}

RuleCode historyRule(const host::Criptografa& crypto, std::string_view password, double depth,
                     const std::optional<std::string>& inUse, const HistoryRows& rows) {
    // The password exactly as typed, blanks included, under every scheme
    // the store has used: each encoding made once, when a value of its
    // scheme is first met.
    host::EncodingMatcher matcher(crypto, password);
    return historyRule(matcher, depth, inUse, rows);
}

RuleCode recentRule(host::EncodingMatcher& matcher, const std::optional<std::string>& inUse,
                    const DatedHistoryRows& rows, double since) {
    // The password in use is checked before any row is read, whatever `since` is.
    if (inUse && matcher.matches(*inUse)) return RuleCode::RecentlyUsed;
    // Rows come newest first, so the first row replaced before `since` ends the walk and no older
    // row is pulled.
    for (std::optional<DatedHistoryRow> row = rows(); row && row->replacedAt >= since;
         row = rows()) {
        if (matcher.matches(row->encoded)) return RuleCode::RecentlyUsed;
    }
    return RuleCode::Met;
}

RuleCode historyRule(host::EncodingMatcher& matcher, double depth,
                     const std::optional<std::string>& inUse, const HistoryRows& rows) {
    // Returns before any row is pulled or any encoding is made.
    if (depth <= 0) return RuleCode::Met;
    std::optional<std::string> stored = rows();
    // The first row is pulled before the password in use is compared; with neither present, the
    // matcher is never consulted.
    if (!stored && !inUse) return RuleCode::Met;
    const auto same = [&](const std::string& encoded) { return matcher.matches(encoded); };
    if (inUse && same(*inUse)) return RuleCode::Repeated;
    // The counter numbers the row just compared: depth 2 compares rows 1 and 2, then breaks
    // without pulling a third.
    for (std::int32_t counter = 1; stored; ++counter) {
        if (same(*stored)) return RuleCode::Repeated;
        // A depth that is not a whole number never equals the counter.
        if (static_cast<double>(counter) == depth) break;
        stored = rows();
    }
    return RuleCode::Met;
}

VerdictStatus verdictStatus(RuleCode code) noexcept {
    // Met, and any value outside the listed enumerators, leaves the switch and yields Accepted.
    switch (code) {
        case RuleCode::TooShort:
            return VerdictStatus::TooShort;
        case RuleCode::FewCapitals:
        case RuleCode::FewDigits:
        case RuleCode::LongRun:
        case RuleCode::LongSequence:
        case RuleCode::Common:
        case RuleCode::TooSimilar:
        case RuleCode::RecentlyUsed:
        case RuleCode::TooSoon:
            return VerdictStatus::Composition;
        case RuleCode::Repeated:
            return VerdictStatus::Repeated;
        case RuleCode::Met:
            break;
    }
    return VerdictStatus::Accepted;
}

}  // namespace cs::service
