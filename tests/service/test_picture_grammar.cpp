// The grammar a picture is set by: what it accepts, with the demands the
// reader takes of the same text, and the first fault of what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "service/PictureGrammar.h"

namespace cs::test {
namespace {

using service::parsePicture;
using service::PictureDemands;
using service::PictureFault;
using Code = service::PictureFaultCode;

// Each accepted picture must give the same demands from parsePicture and readPicture. Worked:
// "XXXXXX[N3][M1]" gives 1 capital, 3 digits and length 6, so tag order is free. "[M007]" counts
// 7, and lower-case x still counts toward length.
TEST(PictureGrammar, AcceptsWellFormedPicturesAsTheReaderReadsThem) {
    struct Case {
        std::string picture;
        PictureDemands want;  // capitals, digits, length
    };
    const Case cases[] = {
        {"XXXXXX[M1][N1]", {1, 1, 6}}, {"XXXXXXXX", {0, 0, 8}},   {"XXXXXXXXXXXX[N1]", {0, 1, 12}},
        {"XXXXXX[N3][M1]", {1, 3, 6}}, {"xxxxxx[M1]", {1, 0, 6}}, {"XXXX[M0]", {0, 0, 4}},
        {"XXXXXXXX[M007]", {7, 0, 8}}, {"XX[M1][N1]", {1, 1, 2}}, {"X", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // All cases share one test, so the trace names the picture that failed.
        SCOPED_TRACE(c.picture);
        const auto parsed = parsePicture(c.picture);
        // Asserting first stops this case before std::get would throw on a fault.
        ASSERT_TRUE(std::holds_alternative<PictureDemands>(parsed));
        EXPECT_EQ(std::get<PictureDemands>(parsed), c.want);
        EXPECT_EQ(service::readPicture(c.picture), c.want);
    }
}

// Positions are 1-based ("XXXX8XXX" faults at 5). The last field is the bound that was broken.
// Worked: eighteen X and "[M1]" pass the 20-character limit at column 21, leaving "1]". "[M3][N2]"
// asks 5 characters of a length of 4. Only the first fault is reported, so "XXXX[M1]]" is a
// StrayBracket, not TextAfterTags.
TEST(PictureGrammar, RefusesWithTheFirstFault) {
    struct Case {
        std::string picture;
        PictureFault want;
    };
    const Case cases[] = {
        {"", {Code::Empty, 1, "", 0}},
        {"   ", {Code::Empty, 1, "", 0}},
        {"XXXXXXXXXXXXXXXXXX[M1]", {Code::TooLong, 21, "1]", 20}},
        {"8", {Code::DigitsForLength, 1, "8", 0}},
        {"12[N1]", {Code::DigitsForLength, 1, "12", 0}},
        {"[M1][N1]XXXXXXXX", {Code::NoLength, 1, "", 0}},
        {"[M1]XXXXXXXX", {Code::NoLength, 1, "", 0}},
        {"XXXX8XXX", {Code::NotLengthCharacter, 5, "8", 0}},
        {"AAAA[N1]", {Code::NotLengthCharacter, 1, "A", 0}},
        {" XXXXXX", {Code::Blank, 1, "", 0}},
        {"XXXXXX[M1 2]", {Code::Blank, 10, "", 0}},
        {"XXX]XXX", {Code::StrayBracket, 4, "]", 0}},
        {"XXXXXX[m1][n1]", {Code::LowerCaseTag, 7, "[m1]", 0}},
        {"XXXXXX[M1][n1]", {Code::LowerCaseTag, 11, "[n1]", 0}},
        {"XXXXXX[X5]", {Code::UnknownTag, 7, "[X5]", 0}},
        {"XXXXXX[]", {Code::UnknownTag, 7, "[]", 0}},
        {"XXXX[M1[N2]]", {Code::TagInsideTag, 5, "[M1[", 0}},
        {"XXXX[M2", {Code::UnclosedTag, 5, "[M2", 0}},
        {"XXXX[M]", {Code::CountMissing, 5, "[M]", 0}},
        {"XXXX[M1,N1]", {Code::NotACount, 5, "[M1,N1]", 0}},
        {"XXXX[Mx]", {Code::NotACount, 5, "[Mx]", 0}},
        {"XXXX[N1][N3]", {Code::RepeatedTag, 9, "[N3]", 0}},
        {"XX[M1]XXXX", {Code::TextAfterTags, 7, "XXXX", 0}},
        {"XXXX[M1]]", {Code::StrayBracket, 9, "]", 0}},
        {"XXXX[M5]", {Code::CountTooLarge, 5, "[M5]", 4}},
        {"X[N99999999999]", {Code::CountTooLarge, 2, "[N99999999999]", 1}},
        {"XXXX[M3][N2]", {Code::CountsTooLarge, 5, "[M3][N2]", 4}},
    };
    // Every case must be refused, and the whole PictureFault must match: code, position, text and
    // bound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const auto parsed = parsePicture(c.picture);
        ASSERT_TRUE(std::holds_alternative<PictureFault>(parsed));
        EXPECT_EQ(std::get<PictureFault>(parsed), c.want);
    }
}

}  // namespace
}  // namespace cs::test
