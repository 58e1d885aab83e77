// The common-password rule without a store: the shipped table, the forms a
// password is compared in (case, blanks, trailing digits), and the personal
// words.
#include <gtest/gtest.h>

#include "service/Blocklist.h"
#include "service/PasswordRules.h"
#include "store/Cp1252.h"

namespace cs::test {
namespace {

using service::RuleCode;

TEST(Blocklist, TableHoldsTheShippedLists) {
    // Passwords, Portuguese and English words: well over 100,000 after the
    // short words and duplicates go.
    EXPECT_GT(service::commonEntryCount(), 100000u);
    for (const char* entry : {"123456", "password", "senha", "futebol", "sunshine", "qwerty"}) {
        EXPECT_TRUE(service::commonEntry(entry)) << entry;
    }
    // Accented words are kept in their Windows-1252 form.
    EXPECT_TRUE(service::commonEntry(cp1252::fromUnicode(QStringLiteral("coração"))));
    for (const char* entry : {"", "Password", "xq7!vbnz", "kdjw8qpz"}) {
        EXPECT_FALSE(service::commonEntry(entry)) << entry;
    }
}

TEST(Blocklist, ComparedLowerCasedAndWithoutTrailingDigits) {
    struct Case {
        const char* password;
        RuleCode want;
    };
    const Case cases[] = {
        {"Password", RuleCode::Common},
        {"PASSWORD", RuleCode::Common},
        {"Senha2024", RuleCode::Common},
        {"  senha12  ", RuleCode::Common},
        {"123456", RuleCode::Common},
        {"Futebol1", RuleCode::Common},
        // Digits elsewhere than at the end make another password.
        {"2024Senha", RuleCode::Met},
        {"Sen2ha", RuleCode::Met},
        {"Xq7vbnzkdjw", RuleCode::Met},
        // Nothing but digits: the whole is compared, there is no stem.
        {"90817263", RuleCode::Met},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service::commonRule(c.password, {}), c.want) << c.password;
    }
    const std::string accented = cp1252::fromUnicode(QStringLiteral("CORAÇÃO77"));
    EXPECT_EQ(service::commonRule(accented, {}), RuleCode::Common);
}

TEST(Blocklist, PersonalWordsRefusedWholeOrHeld) {
    const std::vector<std::string> words =
        service::personalWords("JO", cp1252::fromUnicode(QStringLiteral("MARIA JOSÉ DA SILVA")));
    struct Case {
        std::string password;
        RuleCode want;
    };
    const Case cases[] = {
        {"jo2024", RuleCode::Common},      // the code, short: refused as the whole
        {"Jovkrqz99", RuleCode::Met},      // ...not inside another word
        {"XMaria#77", RuleCode::Common},   // a word of the name, held
        {"Silva12345", RuleCode::Common},  //
        {"Dakota#77", RuleCode::Met},      // "da" is too short to count when held
        {cp1252::fromUnicode(QStringLiteral("JOSÉ8800")), RuleCode::Common},
        {"Mari4Silv4", RuleCode::Met},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service::commonRule(c.password, words), c.want) << c.password;
    }
    // The administrator's words, lower-cased like the rest.
    EXPECT_EQ(service::commonRule("LojaCentro9", {service::loweredWord("CENTRO")}),
              RuleCode::Common);
}

TEST(Blocklist, RefusalIsTheCompositionStatus) {
    EXPECT_EQ(service::verdictStatus(RuleCode::Common), service::VerdictStatus::Composition);
}

}  // namespace
}  // namespace cs::test
