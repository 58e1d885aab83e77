// The host library's text routines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/Consiste.h"

namespace cs::test {
namespace {

TEST(Consiste, EmptyStringAndTrimTreatBlanksAndControlsAlike) {
    const struct {
        std::string text;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"\t\r\n \x01", ""},
        {std::string(1, '\0'), ""},
        {" A ", "A"},
        {"\tDEMO  \r\n", "DEMO"},
        {"A B", "A B"},              // inner blanks stay
        {"\xA0", "\xA0"},            // the no-break space of the code page is a character
        {" \xE7\xE3 ", "\xE7\xE3"},  // 8-bit letters are not controls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(host::Trim(c.text), c.trimmed);
        EXPECT_EQ(host::EmptyString(c.text), std::string(c.trimmed).empty());
    }
}

TEST(Consiste, AjustaPadsToTheWidth) {
    const struct {
        const char* code;
        int width;
        const char* adjusted;
    } cases[] = {
        {"ANA", 12, "ANA         "},
        {"ANA         ", 12, "ANA         "},
        {"ANA               ", 12, "ANA         "},  // trailing blanks are padding
        {"123456789012", 12, "123456789012"},
        {" ANA", 12, " ANA        "},  // leading blanks are part of the code
        {"", 12, "            "},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.code + "'");
        EXPECT_EQ(host::Ajusta(c.code, c.width), c.adjusted);
    }
}

// A cut code could name another operator: a longer one is refused.
TEST(Consiste, AjustaRefusesALongerCode) {
    const struct {
        const char* code;
        int width;
    } cases[] = {
        {"1234567890123", 12}, {"ABCDEFGHIJKLMNOP", 12}, {"1234567890123 ", 12}, {"A", 0}, {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.code + "'");
        try {
            (void)host::Ajusta(c.code, c.width);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("longer than"), std::string::npos) << e.what();
        }
    }
}

TEST(Consiste, ReplicateRepeats) {
    const struct {
        const char* text;
        int count;
        const char* result;
    } cases[] = {
        {"*", 3, "***"}, {"*", 1, "*"}, {"*", 0, ""}, {"*", -5, ""}, {"ab", 2, "abab"}, {"", 4, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::Replicate(c.text, c.count), c.result) << c.text << " x " << c.count;
    }
    EXPECT_EQ(host::Replicate("*", 20).size(), 20u);
}

}  // namespace
}  // namespace cs::test
