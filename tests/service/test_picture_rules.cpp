// The password picture rules: minimum length, demanded capitals and digits,
// and the counts in a password. No store is needed.
#include <gtest/gtest.h>

#include <string>

#include "host/Consiste.h"
#include "service/ConversionError.h"
#include "service/TrdmControleSenha.h"
#include "store/Cp1252.h"

namespace cs::test {
namespace {

using service::ConversionError;
using service::TrdmControleSenha;

// The three readings the policy evaluation takes from a picture: the tags
// from the picture as stored, the length from the trimmed one.
struct Readings {
    std::int32_t length;
    std::int32_t upper;
    std::int32_t digits;
};

Readings read(const std::string& picture) {
    return {TrdmControleSenha::Tamanho_Senha(host::Trim(picture).substr(0, 255)),
            TrdmControleSenha::Ver_Mask(picture, "[M"), TrdmControleSenha::Ver_Mask(picture, "[N")};
}

TEST(PictureRules, WorkedExamples) {
    struct Case {
        std::string picture;
        Readings want;
    };
    const Case cases[] = {
        {"XXXXXX[M1][N2]", {6, 1, 2}},
        {"XXXXXXXX", {8, 0, 0}},
        {"[M2][N2]", {0, 2, 2}},
        {"AAAA[N1]", {4, 0, 1}},
        {"XXXXXX[N3][M1]", {6, 1, 3}},
        {"  XXXX  [M1]  ", {6, 1, 0}},
        {"XXXXXX[M]", {6, 0, 0}},
        {"XXXXXX[M1 2]", {6, 12, 0}},
        {"XXXXXX[m1][n1]", {6, 0, 0}},
        {"XXXX[N1][N3]", {4, 0, 1}},
        {"XX[M1]XXXX", {2, 1, 0}},
        {"XXXX[M1[N2]", {4, 12, 2}},
        // Further cases that matter.
        {"", {0, 0, 0}},
        {"XXXXXX[Mx]", {6, 0, 0}},
        {"XXXXXX[X5]", {6, 0, 0}},
        {"XX[X5]XX[N2]", {2, 0, 2}},
        {"\t\x01XXX\x1f[N1]\r\n", {4, 0, 1}},
        {"XXXX[M007]", {4, 7, 0}},
        // A tag without its "]" takes the digits up to the end of the picture.
        {"XXXX[M2", {4, 2, 0}},
        {"XXXX[N1 2 3", {4, 0, 123}},
        {"[M", {0, 0, 0}},
        // The largest count that converts.
        {"[M2147483647]", {0, 2147483647, 0}},
        {"[N0000000000002]", {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("picture '" + c.picture + "'");
        const Readings r = read(c.picture);
        EXPECT_EQ(r.length, c.want.length);
        EXPECT_EQ(r.upper, c.want.upper);
        EXPECT_EQ(r.digits, c.want.digits);
    }
}

TEST(PictureRules, LengthIsTheTextBeforeTheFirstBracketUpTo255) {
    EXPECT_EQ(TrdmControleSenha::Tamanho_Senha(std::string(255, 'X')), 255);
    EXPECT_EQ(TrdmControleSenha::Tamanho_Senha(std::string(254, 'X') + "["), 254);
    // The caller cuts a longer picture to its first 255 characters.
    const std::string longPicture(300, 'X');
    EXPECT_EQ(TrdmControleSenha::Tamanho_Senha(std::string_view(longPicture).substr(0, 255)), 255);
}

// Counts whose digits do not fit a signed 32-bit integer raise the
// invalid-integer error; the tag that is not read does not.
TEST(PictureRules, CountBeyondThe32BitRangeRaises) {
    for (const char* picture : {"[M2147483648]", "XX[M99999999999]", "[M3 0 0 0 0 0 0 0 0 0]",
                                "XXXX[M12345678901234567890"}) {
        SCOPED_TRACE(picture);
        EXPECT_THROW((void)TrdmControleSenha::Ver_Mask(picture, "[M"), ConversionError);
        EXPECT_EQ(TrdmControleSenha::Ver_Mask(picture, "[N"), 0);
    }
    try {
        (void)TrdmControleSenha::Ver_Mask("[N2147483648]", "[N");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("not a valid integer"), std::string::npos) << e.what();
    }
}

TEST(PictureRules, CountsCapitalsOrDigits) {
    struct Case {
        std::string password;
        std::string kind;
        std::int32_t want;
    };
    const std::string accented = cp1252::fromUnicode(u"ÁÉÍÓÚÇÃÕÑÀÂÊ");
    const Case cases[] = {
        {"Senha123", "L", 1},
        {"Senha123", "N", 3},
        {"SENHA", "L", 5},
        {"", "L", 0},
        {"", "N", 0},
        {"abc xyz", "L", 0},
        {"  A 1  ", "L", 1},
        {"  A 1  ", "N", 1},
        // Only "L" counts letters; a lower-case l, "LL" or anything else counts digits.
        {"AB12", "l", 2},
        {"AB12", "LL", 2},
        {"AB12", "", 2},
        {"AB12", "X", 2},
        // Accented capitals and the characters around the ranges count for neither kind.
        {accented, "L", 0},
        {accented, "N", 0},
        {"@[`{/:", "L", 0},
        {"@[`{/:", "N", 0},
        {cp1252::fromUnicode(u"Ação2025É"), "L", 1},
        {cp1252::fromUnicode(u"Ação2025É"), "N", 4},
        {std::string("A\0"
                     "1",
                     3),
         "L", 1},
        {std::string("A\0"
                     "1",
                     3),
         "N", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("password '" + c.password + "' kind '" + c.kind + "'");
        EXPECT_EQ(TrdmControleSenha::Valida_Caracter(c.password, c.kind), c.want);
    }
}

// Tags are matched case-sensitively and over their whole text.
TEST(PictureRules, TagsAreMatchedExactly) {
    EXPECT_EQ(TrdmControleSenha::Ver_Mask("XX[m2][M3]", "[M"), 3);
    EXPECT_EQ(TrdmControleSenha::Ver_Mask("XX[m2]", "[m"), 2);
    EXPECT_EQ(TrdmControleSenha::Ver_Mask("XX[M2]", "M2"), 2);
    EXPECT_EQ(TrdmControleSenha::Ver_Mask("XX[M2]", ""), 0);
    EXPECT_EQ(TrdmControleSenha::Ver_Mask("", "[M"), 0);
}

}  // namespace
}  // namespace cs::test
