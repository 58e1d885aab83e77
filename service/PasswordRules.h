#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Criptografa.h"
#include "service/Verdict.h"

// The rules a new password must meet, as one chain: the picture rules in the
// order the verdict applies them, the runs of one character and of a
// sequence, the common-password rule, then the history rule. Each rule returns a
// code; the verdict stops at the first refusal, the form's checklist shows
// every rule's code. Texts are made of the codes in one place only, the
// form's message catalogue.
namespace cs::service {

// What the password picture demands; all 0 for an empty picture, and a 0
// demands nothing.
struct PictureDemands {
    std::int32_t upperCase = 0;
    std::int32_t digits = 0;
    std::int32_t minLength = 0;
    bool operator==(const PictureDemands&) const = default;
};

// Reads the picture as stored: the tags as they stand, the length from the
// trimmed picture cut to 255 characters. A tag too large for a 32-bit
// integer throws ConversionError.
[[nodiscard]] PictureDemands readPicture(std::string_view picture);

// The position (from 1) of the first character of a password that no
// terminal types (host::terminalTypes); none when every one is typed. Such a
// password, once stored, could never be typed at the till.
[[nodiscard]] std::optional<std::size_t> firstUntypable(std::string_view password) noexcept;

// The picture rules, in the verdict's order.
[[nodiscard]] RuleCode lengthRule(const PictureDemands& d, std::string_view password) noexcept;
[[nodiscard]] RuleCode capitalsRule(const PictureDemands& d, std::string_view password) noexcept;
[[nodiscard]] RuleCode digitsRule(const PictureDemands& d, std::string_view password) noexcept;
using PictureRule = RuleCode (*)(const PictureDemands&, std::string_view) noexcept;
inline constexpr PictureRule kPictureRules[] = {&lengthRule, &capitalsRule, &digitsRule};

// The first refusal of the picture rules, or Met.
[[nodiscard]] RuleCode firstPictureRefusal(const PictureDemands& d,
                                           std::string_view password) noexcept;

// The longest run of one character, exactly as typed ("aaa": 3), and the
// longest run of digits or of letters (letters without case) each one
// after or one before the last ("1234", "dcba", "aBcD": 4); 0 for an empty
// password.
[[nodiscard]] std::int32_t longestRun(std::string_view password) noexcept;
[[nodiscard]] std::int32_t longestSequence(std::string_view password) noexcept;
// LongRun / LongSequence when the password's run is longer than the limit;
// no limit allows any.
[[nodiscard]] RuleCode runRule(std::optional<std::int32_t> limit,
                               std::string_view password) noexcept;
[[nodiscard]] RuleCode sequenceRule(std::optional<std::int32_t> limit,
                                    std::string_view password) noexcept;

// The characters of a new password left over once each character of the
// current one has been matched off once, exactly as typed ("abc123" after
// "abc124": 1); the whole length when there is no current password.
[[nodiscard]] std::int32_t differentCharacters(std::string_view current,
                                               std::string_view password) noexcept;
// TooSimilar when fewer than the least; no least, or no current password
// known (the exported verdict), allows any.
[[nodiscard]] RuleCode differenceRule(std::optional<std::int32_t> least,
                                      std::optional<std::string_view> current,
                                      std::string_view password) noexcept;

// The whole hours left (rounded up) before an operator who last changed at
// `lastChange` may change again under a minimum age, 0 when none are; no
// minimum or no own change since the last reset leaves none.
[[nodiscard]] std::int32_t hoursBeforeChange(std::optional<std::int32_t> minimumAgeHours,
                                             std::optional<double> lastChange, double now) noexcept;

// The common-password rule: Common when the password, lower-cased, blanks
// at either end dropped, with or without its trailing digits, is one of the
// shipped common passwords or words, or is made of one of the personal
// words (lower-cased: the operator's code and name, the administrator's
// words; service/Blocklist.h).
[[nodiscard]] RuleCode commonRule(std::string_view password,
                                  const std::vector<std::string>& personalWords);

// The stored encodings of the operator's earlier passwords, newest first:
// each call gives the next one, nothing when there are no more.
using HistoryRows = std::function<std::optional<std::string>()>;

// The history rule: Repeated when the password in use (its stored encoding,
// when known) or one of the rows the depth keeps holds the password, exactly
// as typed, in any encoding the store has used, or the legacy one. The password in use is the
// newest of all and never a new one, whatever the depth; a value under a
// costed scheme is compared under that scheme's cost; a whole depth n
// then compares the n newest rows (all when there are fewer); a depth that
// is not a whole number compares every row; 0 or less compares nothing.
// Rows are asked for only as far as the walk goes, and the password is
// encoded only when there is something to compare.
[[nodiscard]] RuleCode historyRule(const host::Criptografa& crypto, std::string_view password,
                                   double depth, const std::optional<std::string>& inUse,
                                   const HistoryRows& rows);

// The same walk with the caller's matcher, which a rule after it may share.
[[nodiscard]] RuleCode historyRule(host::EncodingMatcher& matcher, double depth,
                                   const std::optional<std::string>& inUse,
                                   const HistoryRows& rows);

// The history by time: RecentlyUsed when the password in use, or a row
// replaced at or after `since` (a day count), holds the password. Rows come
// newest first; the walk stops at the first older one.
struct DatedHistoryRow {
    std::string encoded;
    double replacedAt = 0;
};
using DatedHistoryRows = std::function<std::optional<DatedHistoryRow>()>;
[[nodiscard]] RuleCode recentRule(host::EncodingMatcher& matcher,
                                  const std::optional<std::string>& inUse,
                                  const DatedHistoryRows& rows, double since);

// The verdict's status for a rule's refusal; the two composition rules are
// one status, and the common-password rule is theirs too: the exported
// verdict knows no other refusal.
[[nodiscard]] VerdictStatus verdictStatus(RuleCode code) noexcept;

}  // namespace cs::service
