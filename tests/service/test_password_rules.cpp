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

}  // namespace
}  // namespace cs::test
