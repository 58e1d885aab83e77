// An operator's password situation: the state table across its edges at a
// set moment, then the same read from both stores (the trail's resets and
// changes, the tally, the lists), and the temporary passwords a reset makes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "service/Operations.h"
#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "service/TemporaryPassword.h"
#include "store/DataPacket.h"
#include "store/DateTime.h"
#include "tests/support/TestStore.h"

namespace cs::service {
// For the test's messages.
void PrintTo(PasswordState s, std::ostream* os) {
    *os << stateText(s);
}
void PrintTo(const PasswordSituation& s, std::ostream* os) {
    *os << stateText(s.state) << " days " << (s.daysLeft ? std::to_string(*s.daysLeft) : "-")
        << " attempts " << (s.attemptsLeft ? std::to_string(*s.attemptsLeft) : "-");
}
}  // namespace cs::service

namespace cs::test {
namespace {

using service::PasswordState;
using service::SituationFacts;

constexpr double kMinute = 1.0 / 1440;
constexpr double kMillisecond = 1.0 / 86400000;
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// A change on 2024-01-02 10:20:30 local time; 90 days of life, 5 of warning.
const double kChanged = datetime::fromQDateTime(QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30)));

SituationFacts facts(std::optional<double> expiry = 90, std::optional<double> warning = 5) {
    SituationFacts f;
    f.lastChange = kChanged;
    f.expiryDays = expiry;
    f.warningDays = warning;
    return f;
}

// The table at a set moment: left is the fraction of days from now to the
// expiry (the last change plus the policy's days).
TEST(SituationAt, StateTableAcrossItsEdges) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        SituationFacts facts;
        double left;  // now = the expiry - left
        PasswordState state;
        std::optional<std::int32_t> daysLeft;
    };
    // Plain values, not calls inside the table: GCC 12 fails on those at -O2.
    SituationFacts blocked = facts();
    blocked.blocked = true;
    SituationFacts reset = facts();
    reset.resetSinceChange = true;
    SituationFacts noDate = facts();
    noDate.lastChange.reset();
    SituationFacts disabled = blocked;
    disabled.disabled = true;
    const Case cases[] = {
        {"just changed", facts(), 90, PasswordState::Valid, 90},
        {"the last valid day, its first moment", facts(), 6, PasswordState::Valid, 6},
        {"the last valid day, its last moment", facts(), 5 + kMillisecond, PasswordState::Valid, 6},
        {"the first warning day", facts(), 5, PasswordState::Expiring, 5},
        {"the warning, a day later", facts(), 4.5, PasswordState::Expiring, 5},
        {"the day it expires", facts(), 0.5, PasswordState::Expiring, 1},
        {"its last moment", facts(), kMillisecond, PasswordState::Expiring, 1},
        {"the moment it expires", facts(), 0, PasswordState::Expired, 0},
        {"half a day after", facts(), -0.5, PasswordState::Expired, 0},
        {"a day after", facts(), -1, PasswordState::Expired, -1},
        {"a day and a half after", facts(), -1.5, PasswordState::Expired, -1},
        // Fractional policy values: the expiry moves by the fraction; the
        // warning compares with the whole days left.
        {"30.5 days, 2.5 of warning: 3 left", facts(30.5, 2.5), 2.5, PasswordState::Valid, 3},
        {"30.5 days, 2.5 of warning: 2 left", facts(30.5, 2.5), 2, PasswordState::Expiring, 2},
        {"0.25 days, 1 of warning", facts(0.25, 1), 0.1, PasswordState::Expiring, 1},
        // No expiry: no days, never expired.
        {"expiry null", facts(std::nullopt), -400, PasswordState::Valid, std::nullopt},
        {"expiry 0", facts(0), -400, PasswordState::Valid, std::nullopt},
        {"expiry negative", facts(-3), -400, PasswordState::Valid, std::nullopt},
        {"expiry not finite", facts(inf), -400, PasswordState::Valid, std::nullopt},
        {"expiry not a number", facts(nan), -400, PasswordState::Valid, std::nullopt},
        {"an expiry past the 32-bit days", facts(1e300), 0, PasswordState::Valid, kIntMax},
        // No warning: valid up to the expiry.
        {"warning null", facts(90, std::nullopt), 0.5, PasswordState::Valid, 1},
        {"warning 0", facts(90, 0), 0.5, PasswordState::Valid, 1},
        {"warning negative", facts(90, -5), 0.5, PasswordState::Valid, 1},
        {"warning not a number", facts(90, nan), 0.5, PasswordState::Valid, 1},
        {"warning null, expired", facts(90, std::nullopt), 0, PasswordState::Expired, 0},
        // Decided before the dates.
        {"disabled, blocked, expired", disabled, -3, PasswordState::Disabled, -3},
        {"blocked, expired", blocked, -3, PasswordState::Blocked, -3},
        {"reset, expired", reset, -3, PasswordState::MustChange, -3},
        {"no date of change", noDate, 10, PasswordState::MustChange, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double expiry = c.facts.expiryDays.value_or(90);
        // Expiries that reach no day: 400 days on.
        const double now =
            std::isfinite(expiry) && expiry < 1e6 ? kChanged + expiry - c.left : kChanged + 400;
        const service::PasswordSituation s = service::situationAt(c.facts, now);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.daysLeft, c.daysLeft);
    }
}

TEST(SituationAt, AttemptsLeftBeforeTheBlock) {
    struct Case {
        std::optional<std::int32_t> limit;
        std::int32_t wrong;
        bool blocked;
        std::optional<std::int32_t> left;
    };
    const Case cases[] = {
        {3, 0, false, 3},
        {3, 2, false, 1},
        {3, 5, false, 0},  // the limit lowered below the tally
        {3, 1, true, 0},
        {std::nullopt, 4, false, std::nullopt},
        {std::nullopt, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SituationFacts f = facts();
        f.attemptLimit = c.limit;
        f.wrongAttempts = c.wrong;
        f.blocked = c.blocked;
        EXPECT_EQ(service::situationAt(f, kChanged).attemptsLeft, c.left)
            << c.wrong << " wrong, blocked " << c.blocked;
    }
}

// ---- read from the store ----

class SituationTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store->addGroup(1, QStringLiteral("S"));
        store->setPolicy(QStringLiteral("S"), QStringLiteral("XXXXXX[M1][N1]"), 3, 3);
        setDays(90, 5);
        // The store's clock: a server's own, on SQLite the terminal's, set here.
        actor.terminal = "caixa-01";
        if (onSqlite(GetParam())) {
            actor.clock = [] { return kChanged + 200; };
        }
        now = service::storeNow(*rdm, actor);
    }

    void setDays(const QVariant& expiry, const QVariant& warning) {
        store->exec(QStringLiteral("UPDATE PARAMSENHA SET NRDIASEXPSEN = ?, NRDIASAVISO = ?"),
                    {expiry, warning});
    }
    // An operator whose password expires in `left` days (null: no date).
    void addOperator(const char* code, std::optional<double> left, double expiry = 90) {
        store->addOperator(QLatin1String(code), QLatin1String(code), "Senha123", 1);
        store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = ? WHERE CDOPERADOR = ?"),
                    {left ? QVariant(datetime::toStoreText(now - expiry + *left)) : QVariant(),
                     QLatin1String(code)});
    }
    std::optional<service::PasswordSituation> situation(const std::string& code) {
        return service::passwordSituation(*rdm, code, actor);
    }
    // CDOPERADOR, DSSITUACAO and NRDIASRESTANTES of a list's rows.
    static std::vector<std::string> rows(const Variant::Packet& packet) {
        const store::DataPacket p = store::DataPacket::decode(packet);
        std::vector<std::string> out;
        for (const auto& r : p.rows) {
            out.push_back(r[0].asString() + " " + r[2].asString() + " " +
                          (r[3].isNull() ? std::string("-") : r[3].toText()));
        }
        return out;
    }

    service::Actor actor;
    double now = 0;
};

// The edges read through the store; a minute from each edge, as a server's
// clock moves on while the test runs.
TEST_P(SituationTest, StatesFromTheStore) {
    struct Case {
        const char* code;
        std::optional<double> left;
        PasswordState state;
        std::optional<std::int32_t> daysLeft;
    };
    const Case cases[] = {
        {"VALIDO", 5 + kMinute, PasswordState::Valid, 6},
        {"AVISO", 5 - kMinute, PasswordState::Expiring, 5},
        {"ULTIMO", kMinute, PasswordState::Expiring, 1},
        {"VENCIDO", -kMinute, PasswordState::Expired, 0},
        {"SEMDATA", std::nullopt, PasswordState::MustChange, std::nullopt},
    };
    for (const Case& c : cases) addOperator(c.code, c.left);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto s = situation(c.code);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->state, c.state);
        EXPECT_EQ(s->daysLeft, c.daysLeft);
        EXPECT_EQ(s->attemptsLeft, 3);
    }
    EXPECT_EQ(situation("NINGUEM"), std::nullopt);

    // Fractional days in the policy row, and none.
    setDays(90.5, 5.5);
    using S = service::PasswordSituation;
    EXPECT_EQ(situation("VALIDO"), (S{PasswordState::Valid, 6, 3}));
    EXPECT_EQ(situation("AVISO"), (S{PasswordState::Valid, 6, 3})) << "6 days left, over 5.5";
    EXPECT_EQ(situation("VENCIDO"), (S{PasswordState::Expiring, 1, 3}));
    setDays(QVariant(), 5);
    EXPECT_EQ(situation("VENCIDO"), (S{PasswordState::Valid, {}, 3}));
    store->exec(QStringLiteral("DELETE FROM PARAMSENHA"));
    EXPECT_EQ(situation("VENCIDO"), (S{PasswordState::Valid, {}, {}}));
}

// The trail decides must-change and the attempts left: a reset since the
// operator's own last change; wrong passwords since the last change, reset
// or unblock.
TEST_P(SituationTest, ResetsChangesAndTheTally) {
    addOperator("ANA", 30);
    const auto state = [&] { return situation("ANA")->state; };
    struct Step {
        const char* what;
        std::function<void()> act;
        PasswordState state;
        std::int32_t attemptsLeft;
    };
    const std::vector<Step> steps = {
        {"a wrong password",
         [&] { (void)service::checkCurrentPassword(*rdm, "ANA", "errada", actor); },
         PasswordState::Valid, 2},
        {"reset", [&] { ASSERT_TRUE(service::resetPassword(*rdm, "ANA", "Temp2345", actor)); },
         PasswordState::MustChange, 3},
        {"a wrong password after it",
         [&] { (void)service::checkCurrentPassword(*rdm, "ANA", "errada", actor); },
         PasswordState::MustChange, 2},
        {"blocked by the administrator",
         [&] { ASSERT_TRUE(service::blockOperator(*rdm, "ANA", actor)); }, PasswordState::Blocked,
         0},
        {"unblocked: still to be changed",
         [&] { ASSERT_TRUE(service::unblockOperator(*rdm, "ANA", actor)); },
         PasswordState::MustChange, 3},
        {"the operator's own change",
         [&] {
             ASSERT_EQ(service::changePassword(*rdm, "ANA", "Temp2345", "Nova2345", actor),
                       service::ChangeResult::Changed);
         },
         PasswordState::Valid, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(state(), s.state);
        EXPECT_EQ(situation("ANA")->attemptsLeft, s.attemptsLeft);
    }
    // The change counts from the store's moment of it.
    EXPECT_EQ(situation("ANA")->daysLeft, 90);
}

TEST_P(SituationTest, StoreFailureTravelsAsAFailure) {
    addOperator("ANA", 30);
    store->exec(QStringLiteral("DROP TABLE EVENTOSENHA"));
    try {
        (void)situation("ANA");
        ADD_FAILURE() << "no failure";
    } catch (const service::Failure& f) {
        EXPECT_NE(f.text().find("operatorSituation"), std::string::npos) << f.text();
    }
}

TEST_P(SituationTest, BlockedAndExpiringLists) {
    addOperator("ANTIGO", -400);
    addOperator("VENCIDO", -kMinute);
    addOperator("AVISO", 4.5);
    addOperator("LONGE", 20);
    addOperator("SEMDATA", std::nullopt);
    ASSERT_TRUE(service::blockOperator(*rdm, "LONGE", actor));
    ASSERT_TRUE(service::resetPassword(*rdm, "ANTIGO", "Temp2345", actor));
    store->exec(QStringLiteral("UPDATE OPERADOR SET DTULTATUSENH = ? WHERE CDOPERADOR = 'ANTIGO'"),
                {datetime::toStoreText(now - 490)});

    using V = std::vector<std::string>;
    EXPECT_EQ(rows(service::blockedOperators(*rdm, actor)), V{"LONGE blocked 20"});
    // The policy's warning days by default; the oldest change first.
    EXPECT_EQ(rows(service::expiringOperators(*rdm, std::nullopt, actor)),
              (V{"ANTIGO must-change -400", "VENCIDO expired 0", "AVISO expiring 5"}));
    EXPECT_EQ(rows(service::expiringOperators(*rdm, 0, actor)),
              (V{"ANTIGO must-change -400", "VENCIDO expired 0"}));
    EXPECT_EQ(rows(service::expiringOperators(*rdm, 20, actor)),
              (V{"ANTIGO must-change -400", "VENCIDO expired 0", "AVISO expiring 5",
                 "LONGE blocked 20"}));
    setDays(QVariant(), 5);
    EXPECT_EQ(rows(service::expiringOperators(*rdm, 1000, actor)), V{}) << "nothing expires";
}

CS_BOTH_STORES(SituationTest);

// ---- temporary passwords ----

// Many passwords for each picture, each judged by the verdict's picture rules:
// accepted, none of the look-alike characters, no two alike.
TEST(TemporaryPassword, MeetsThePictureWithoutLookAlikes) {
    const char* const pictures[] = {"",           "XXXXXX[M1][N1]", "XXXXXXXXXXXXXXXX[M1][N2]",
                                    "XX[M9][N9]", "XXXX[N12]",      "[M40][N24]"};
    for (const char* picture : pictures) {
        SCOPED_TRACE(picture);
        const service::Verdict demands = service::judgePicture(picture, {});
        std::set<std::string> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::string p =
                service::temporaryPassword(demands.upperCase, demands.digits, demands.minLength);
            ASSERT_EQ(service::judgePicture(picture, p).status, service::VerdictStatus::Accepted)
                << p;
            ASSERT_GE(p.size(), 10u);
            ASSERT_EQ(p.find_first_of("O0oIl1i"), std::string::npos) << p;
            ASSERT_EQ(p.find_first_not_of(std::string(service::kUnambiguousCapitals) +
                                          std::string(service::kUnambiguousSmall) +
                                          std::string(service::kUnambiguousDigits)),
                      std::string::npos)
                << p;
            seen.insert(p);
        }
        EXPECT_EQ(seen.size(), 2000u);
    }
    EXPECT_THROW((void)service::temporaryPassword(40, 30, 8), std::invalid_argument);
    EXPECT_THROW((void)service::temporaryPassword(0, 0, 65), std::invalid_argument);
}

// Every character of the alphabet turns up, at every place: the demanded
// capitals and digits are not always first.
TEST(TemporaryPassword, CharactersSpreadOverTheAlphabetAndPlaces) {
    std::set<char> first, last;
    std::set<char> all;
    for (int i = 0; i < 3000; ++i) {
        const std::string p = service::temporaryPassword(1, 1, 10);
        first.insert(p.front());
        last.insert(p.back());
        all.insert(p.begin(), p.end());
    }
    const std::size_t alphabet = service::kUnambiguousCapitals.size() +
                                 service::kUnambiguousSmall.size() +
                                 service::kUnambiguousDigits.size();
    EXPECT_EQ(all.size(), alphabet);
    EXPECT_EQ(first.size(), alphabet);
    EXPECT_EQ(last.size(), alphabet);
}

}  // namespace
}  // namespace cs::test
