/*
 * Checks an administrator's password picture against a strict grammar and returns either its
 * demands (minimum length, capitals, digits) or the first fault found. The checks run in a fixed
 * order: nothing at all, the column's length, blank or control characters, then the run of X that
 * gives the length, then each bracketed tag in turn, and last the sum of the two counts. Each
 * fault's position is turned from 0-based to 1-based in one helper, so a caller can point at the
 * character.
 */
#include "service/PictureGrammar.h"

#include <algorithm>

namespace cs::service {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The index is 0-based and the stored position 1-based, so index 0 becomes position 1.
PictureFault fault(PictureFaultCode code, std::size_t index, std::string_view text = {},
                   std::int32_t limit = 0) {
    return {code, index + 1, std::string(text), limit};
}

}  // namespace

std::variant<PictureDemands, PictureFault> parsePicture(std::string_view picture) {
    // all_of is true on an empty view, so both "" and "   " give Empty at position 1.
    if (std::all_of(picture.begin(), picture.end(), [](char c) { return c == ' '; })) {
        return fault(PictureFaultCode::Empty, 0);
    }
    // For example, a 25-character picture gives TooLong at position 21, with its last 5 characters
    // as the text and 20 as the limit.
    if (picture.size() > kPictureColumn) {
        return fault(PictureFaultCode::TooLong, kPictureColumn, picture.substr(kPictureColumn),
                     static_cast<std::int32_t>(kPictureColumn));
    }
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const auto u = static_cast<unsigned char>(picture[i]);
        // A blank would count toward the length in the middle and not at the
        // ends: the picture would say one thing and mean another.
        if (u <= 0x20 || u == 0x7f) return fault(PictureFaultCode::Blank, i);
    }

    // The length: X up to the first tag.
    const std::size_t firstTag = std::min(picture.find('['), picture.size());
    const std::string_view length = picture.substr(0, firstTag);
    // A picture that starts with "[" has firstTag 0 and so no length.
    if (length.empty()) return fault(PictureFaultCode::NoLength, 0);
    // This is tested before the character loop, so "8[M1]" is reported as a length written as a
    // number rather than as "8" being a stray character; an empty length never reaches here.
    if (std::all_of(length.begin(), length.end(), isDigit)) {
        return fault(PictureFaultCode::DigitsForLength, 0, length);
    }
    for (std::size_t i = 0; i < length.size(); ++i) {
        if (length[i] == ']') return fault(PictureFaultCode::StrayBracket, i, "]");
        if (length[i] != 'X' && length[i] != 'x') {
            return fault(PictureFaultCode::NotLengthCharacter, i, length.substr(i, 1));
        }
    }
    PictureDemands d;
    // The length is the count of X: "XXXXXXXX[M1][N1]" gives 8.
    d.minLength = static_cast<std::int32_t>(length.size());

    // The tags, one after the other.
    bool seenM = false;
    bool seenN = false;
    std::size_t i = firstTag;
    while (i < picture.size()) {
        // Here i is always at the start of where a tag should be: firstTag on the first pass, then
        // just past the previous "]".
        if (picture[i] == ']') return fault(PictureFaultCode::StrayBracket, i, "]");
        if (picture[i] != '[') {
            const std::size_t next = std::min(picture.find('[', i), picture.size());
            return fault(PictureFaultCode::TextAfterTags, i, picture.substr(i, next - i));
        }
        std::size_t end = i + 1;
        while (end < picture.size() && picture[end] != ']' && picture[end] != '[') ++end;
        // The scan ran off the end without meeting "]" or "[".
        if (end == picture.size()) {
            return fault(PictureFaultCode::UnclosedTag, i, picture.substr(i));
        }
        // "[M1[N1]" gives TagInsideTag at the first "[", with "[M1[" as the text.
        if (picture[end] == '[') {
            return fault(PictureFaultCode::TagInsideTag, i, picture.substr(i, end - i + 1));
        }
        const std::string_view tag = picture.substr(i, end - i + 1);
        const std::string_view inside = tag.substr(1, tag.size() - 2);
        // "[]" has nothing inside, so it falls to UnknownTag.
        const char letter = inside.empty() ? '\0' : inside.front();
        if (letter == 'm' || letter == 'n') return fault(PictureFaultCode::LowerCaseTag, i, tag);
        if (letter != 'M' && letter != 'N') return fault(PictureFaultCode::UnknownTag, i, tag);
        const std::string_view count = inside.substr(1);
        if (count.empty()) return fault(PictureFaultCode::CountMissing, i, tag);
        if (!std::all_of(count.begin(), count.end(), isDigit)) {
            return fault(PictureFaultCode::NotACount, i, tag);
        }
        // The reference picks the flag of this tag's letter, so one check catches a repeat of
        // either M or N.
        bool& seen = letter == 'M' ? seenM : seenN;
        if (seen) return fault(PictureFaultCode::RepeatedTag, i, tag);
        seen = true;
        std::int32_t value = 0;
        for (const char c : count) {
            // The length is at most 20, so value is stopped by 209 at most: "[M123]" after 8 X
            // reads 1, then 12 > 8, which gives CountTooLarge with limit 8.
            value = value * 10 + (c - '0');
            // Beyond the length is a fault whatever the rest: stop before it overflows.
            if (value > d.minLength) {
                return fault(PictureFaultCode::CountTooLarge, i, tag, d.minLength);
            }
        }
        (letter == 'M' ? d.upperCase : d.digits) = value;
        i = end + 1;
    }
    // "XXXX[M3][N2]" passes each count alone, but 3 + 2 > 4 gives CountsTooLarge at the first tag,
    // with "[M3][N2]" as the text.
    if (d.upperCase + d.digits > d.minLength) {
        return fault(PictureFaultCode::CountsTooLarge, firstTag, picture.substr(firstTag),
                     d.minLength);
    }
    return d;
}

}  // namespace cs::service
