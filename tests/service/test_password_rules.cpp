// The rule chain the verdict and the form's checklist share: the picture
// rules in the verdict's order, and the history walk over rows handed in.
#include <gtest/gtest.h>

#include "service/PasswordRules.h"
#include "tests/support/TestStore.h"

namespace cs::test {
namespace {

using service::RuleCode;

TEST(PasswordRules, PictureRulesInTheVerdictsOrder) {
    struct Case {
        const char* picture;
        const char* password;
        RuleCode first;
        service::VerdictStatus status;
    };
    const Case cases[] = {
        {"XXXXXX[M1][N2]", "ab", RuleCode::TooShort, service::VerdictStatus::TooShort},
        {"XXXXXX[M1][N2]", "  Ab12  ", RuleCode::TooShort, service::VerdictStatus::TooShort},
        {"XXXXXX[M1][N2]", "abcd12", RuleCode::FewCapitals, service::VerdictStatus::Composition},
        {"XXXXXX[M1][N2]", "Abcde1", RuleCode::FewDigits, service::VerdictStatus::Composition},
        {"XXXXXX[M1][N2]", "Abcd12", RuleCode::Met, service::VerdictStatus::Accepted},
        {"[N1]", "", RuleCode::FewDigits, service::VerdictStatus::Composition},
        {"", "", RuleCode::Met, service::VerdictStatus::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / '" + c.password + "'");
        const service::PictureDemands d = service::readPicture(c.picture);
        EXPECT_EQ(service::firstPictureRefusal(d, c.password), c.first);
        EXPECT_EQ(service::verdictStatus(c.first), c.status);
    }
    EXPECT_EQ(service::readPicture("  XXXX  [M12][N3]"), (service::PictureDemands{12, 3, 6}));
}

// The walk asks for rows only as far as the depth goes, and stops at the
// first match.
TEST(PasswordRules, HistoryWalkAsksOnlyForTheRowsItCompares) {
    const host::Criptografa& crypto = testCrypto();
    const std::vector<std::string> rows = {crypto.CriptoPlus("Um111111"),
                                           crypto.Cripto("Dois2222", host::Criptografa::kLegacyKey),
                                           crypto.CriptoPlus("Tres3333")};
    struct Case {
        const char* password;
        double depth;
        RuleCode code;
        std::size_t asked;
    };
    const Case cases[] = {
        {"Um111111", 3, RuleCode::Repeated, 1}, {"Dois2222", 3, RuleCode::Repeated, 2},
        {"Tres3333", 2, RuleCode::Met, 2},      {"Tres3333", 2.5, RuleCode::Repeated, 3},
        {"Nunca999", 10, RuleCode::Met, 4},     {"Um111111", 0, RuleCode::Met, 0},
        {"Um111111", -1, RuleCode::Met, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " at depth " + std::to_string(c.depth));
        std::size_t asked = 0;
        const service::HistoryRows next = [&]() -> std::optional<std::string> {
            const std::size_t i = asked++;
            if (i >= rows.size()) return std::nullopt;
            return rows[i];
        };
        EXPECT_EQ(service::historyRule(crypto, c.password, c.depth, std::nullopt, next), c.code);
        EXPECT_EQ(asked, c.asked);
    }
}

// The password in use is refused at any depth that compares at all, before
// a row is read; an empty history does not spare it.
TEST(PasswordRules, ThePasswordInUseIsNeverANewOne) {
    const host::Criptografa& crypto = testCrypto();
    const std::optional<std::string> inUse = crypto.CriptoPlus("Atual123");
    struct Case {
        const char* password;
        double depth;
        RuleCode code;
    };
    const Case cases[] = {
        {"Atual123", 1, RuleCode::Repeated},
        {"Atual123", 0.5, RuleCode::Repeated},
        {"Atual123", 0, RuleCode::Met},
        {"Outra123", 3, RuleCode::Met},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " at depth " + std::to_string(c.depth));
        const service::HistoryRows none = [] { return std::optional<std::string>(); };
        EXPECT_EQ(service::historyRule(crypto, c.password, c.depth, inUse, none), c.code);
    }
}

// The runs of one character and of a sequence: what counts as a run, and
// each limit's edge (a run as long as the limit is allowed).
TEST(RunRules, LongestRunsAndTheirLimits) {
    struct Case {
        const char* password;
        std::int32_t run;
        std::int32_t sequence;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a", 1, 1},
        {"aaa1", 3, 1},         // neither "aa" nor "a1" is a sequence
        {"aAa", 1, 1},          // runs are exact, case and all
        {"x1234y", 1, 4},       //
        {"Zyxw9", 1, 4},        // descending, letters without case
        {"aBcD", 1, 4},         //
        {"89ab", 1, 2},         // digits and letters are two alphabets
        {"12 34", 1, 2},        // a blank breaks a sequence
        {"1357", 1, 1},         //
        {"!!!\"", 3, 1},        // symbols make runs, never sequences
        {"9876543210", 1, 10},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(service::longestRun(c.password), c.run);
        EXPECT_EQ(service::longestSequence(c.password), c.sequence);
    }
    EXPECT_EQ(service::runRule(std::nullopt, "aaaaaaaa"), RuleCode::Met);
    EXPECT_EQ(service::runRule(3, "Xaaa1"), RuleCode::Met);
    EXPECT_EQ(service::runRule(3, "Xaaaa1"), RuleCode::LongRun);
    EXPECT_EQ(service::sequenceRule(std::nullopt, "123456789"), RuleCode::Met);
    EXPECT_EQ(service::sequenceRule(3, "X123y"), RuleCode::Met);
    EXPECT_EQ(service::sequenceRule(3, "X1234y"), RuleCode::LongSequence);
    EXPECT_EQ(service::verdictStatus(RuleCode::LongRun), service::VerdictStatus::Composition);
    EXPECT_EQ(service::verdictStatus(RuleCode::LongSequence), service::VerdictStatus::Composition);
}

}  // namespace
}  // namespace cs::test
