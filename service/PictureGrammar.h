#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "service/PasswordRules.h"

// The grammar of a password picture as an administrator writes one: the
// length as one X per character, then at most one [M n] (capitals) and one
// [N n] (digits) tag, in either order: "XXXXXXXX[M1][N1]". The reader
// (readPicture) takes any text and makes what it can of it; this grammar is
// only asked when a picture is set, so that a picture is never stored that
// reads as something other than what its writer meant. Stored pictures are
// read as they always were.
namespace cs::service {

// What is wrong with a picture; the first fault found, left to right.
enum class PictureFaultCode {
    Empty,               // nothing at all, or only blanks
    TooLong,             // longer than the stored column (limit: its characters)
    Blank,               // a blank or control character (at: its position)
    DigitsForLength,     // the length written as a number ("8"): text holds it
    NoLength,            // the picture starts with a tag: no X before it
    NotLengthCharacter,  // a character other than X before the tags (text: it)
    LowerCaseTag,        // [m1] or [n1] (text: the tag as written)
    UnknownTag,          // a tag other than M or N (text: the tag as written)
    TagInsideTag,        // "[" inside a tag (text: the tag up to it)
    UnclosedTag,         // a tag without its "]" (text: the tag)
    StrayBracket,        // a "]" outside a tag
    TextAfterTags,       // anything but a tag after the first tag (text: it)
    CountMissing,        // [M] or [N] (text: the tag)
    NotACount,           // a count with anything but digits, [M1,N1] (text: the tag)
    RepeatedTag,         // the same tag twice (text: the second)
    CountTooLarge,       // a count beyond the length (text: the tag; limit: the length)
    CountsTooLarge,      // capitals and digits together beyond the length (limit: the length)
};

struct PictureFault {
    PictureFaultCode code = PictureFaultCode::Empty;
    std::size_t at = 0;  // the position (from 1) in the picture where it is
    std::string text;    // the piece of the picture at fault
    std::int32_t limit = 0;
    bool operator==(const PictureFault&) const = default;
};

// The characters the store keeps of a picture.
inline constexpr std::size_t kPictureColumn = 20;

// The demands of a well-formed picture (the same the reader takes of it),
// or its first fault.
[[nodiscard]] std::variant<PictureDemands, PictureFault> parsePicture(std::string_view picture);

}  // namespace cs::service
