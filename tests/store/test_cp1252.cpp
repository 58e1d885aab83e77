// Windows-1252 conversions at the edges of the system.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "store/Cp1252.h"
#include "store/Error.h"
#include "tests/support/QtPrinters.h"

namespace cs::test {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const QString text = cp1252::toUnicode(one);
        ASSERT_EQ(text.size(), 1) << "byte " << b;
        EXPECT_TRUE(cp1252::representable(text)) << "byte " << b;
        EXPECT_EQ(cp1252::fromUnicode(text), one) << "byte " << b;
        all += one;
    }
    EXPECT_EQ(cp1252::fromUnicode(cp1252::toUnicode(all)), all);
}

TEST(Cp1252, HighBytesMapToTheirCharacters) {
    const struct {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x80, u'\u20AC'},  // euro sign
        {0x8A, u'\u0160'},  // S with caron
        {0x96, u'\u2013'},  // en dash
        {0x9F, u'\u0178'},  // Y with diaeresis
        {0x81, u'\u0081'},  // undefined in the code page: the C1 control, as Windows does
        {0x9D, u'\u009D'}, {0xA0, u'\u00A0'},  // from here on, Latin-1
        {0xE7, u'\u00E7'}, {0xFF, u'\u00FF'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp1252::toUnicode(std::string(1, static_cast<char>(c.byte))),
                  QString(QChar(c.unicode)));
    }
    EXPECT_EQ(cp1252::fromUnicode(u"Conceição €5"),
              "Concei\xE7\xE3o \x80"
              "5");
}

TEST(Cp1252, CharactersWithoutAnEightBitFormAreRefusedByCodePoint) {
    const struct {
        QString text;
        const char* codePoint;
    } cases[] = {
        {QStringLiteral("Segredo\u4E2D"), "U+4E2D"},
        {QStringLiteral("Segredo\u0100x"), "U+0100"},
        {QStringLiteral("Segredo\u0080"), "U+0080"},  // 0x80 is the euro sign, not this control
        {QStringLiteral("Segredo") + QString::fromUcs4(U"\U0001F600"), "U+1F600"},
        {QStringLiteral("Segredo") + QChar(0xD800), "U+D800"},  // a lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_FALSE(cp1252::representable(c.text));
        try {
            (void)cp1252::fromUnicode(c.text);
            ADD_FAILURE() << "no error";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Encoding);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.codePoint), std::string::npos) << what;
            EXPECT_NE(what.find("Windows-1252"), std::string::npos) << what;
            // The rest of the text may be a password: it is never repeated.
            EXPECT_EQ(what.find("Segredo"), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace cs::test
