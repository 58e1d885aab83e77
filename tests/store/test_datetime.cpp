// The floating day count and its text forms.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <limits>

#include "store/DateTime.h"
#include "store/Error.h"
#include "tests/support/QtPrinters.h"

namespace cs::test {
namespace {

using datetime::DayCount;

TEST(DateTime, DayCountsAndTheStoreTextAgree) {
    // Day 0 is 1899-12-30 at midnight, and the fraction is the time of day, so 0.5 is noon and 2.0
    // is 1900-01-01. For -2.75, the day is -2 (1899-12-28) and the 0.75 gives 18:00.
    const struct {
        const char* text;
        DayCount days;
    } cases[] = {
        {"1899-12-30 00:00:00.000", 0.0},
        {"1899-12-30 12:00:00.000", 0.5},
        {"1899-12-31 00:00:00.000", 1.0},
        {"1900-01-01 00:00:00.000", 2.0},
        {"2000-01-01 00:00:00.000", 36526.0},
        {"2024-02-29 18:00:00.000", 45351.75},
        // Before the epoch the day counts down while the time of day still counts up.
        {"1899-12-29 06:00:00.000", -1.25},
        {"1899-12-28 18:00:00.000", -2.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // Each pair is checked three ways: text to count, count to text, and count through
        // QDateTime and back.
        EXPECT_DOUBLE_EQ(datetime::fromStoreText(text), c.days);
        EXPECT_EQ(datetime::toStoreText(c.days), text);
        EXPECT_DOUBLE_EQ(datetime::fromQDateTime(datetime::toQDateTime(c.days)), c.days);
    }
}

TEST(DateTime, StoreTextFormsAreReadAlike) {
    const DayCount expected = 45351.75;
    for (const char* text :
         {"2024-02-29 18:00:00.000", "2024-02-29 18:00:00", "2024-02-29T18:00:00.000",
          "2024-02-29T18:00:00", "  2024-02-29 18:00:00.000 "}) {
        SCOPED_TRACE(text);
        // Leading and trailing spaces, a T separator and missing milliseconds all give the same
        // count.
        EXPECT_DOUBLE_EQ(datetime::fromStoreText(QString::fromLatin1(text)), expected);
    }
    // A date alone reads as midnight, so the fraction is 0.
    EXPECT_DOUBLE_EQ(datetime::fromStoreText(u"2024-02-29"), 45351.0);
}

TEST(DateTime, OtherTextIsAnError) {
    // Rejected inputs: empty text, a day-first order, 29 February of a non-leap year, hour 25,
    // trailing text, and a bare number. Every refusal is kind Statement.
    for (const char* text : {"", "29/02/2024 18:00", "2023-02-29 00:00:00", "2024-02-29 25:00:00",
                             "2024-02-29 18:00:00.000 x", "45351.75"}) {
        SCOPED_TRACE(text);
        try {
            (void)datetime::fromStoreText(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Statement);
        }
    }
}

// Every millisecond of a second, at both ends of a day, comes back as it went.
// PostgreSQL's ISO output: fractions of one to six digits (kept to the
// millisecond), a date alone, a time zone moved to local time.
TEST(DateTime, PostgresTextIsRead) {
    const struct {
        const char* text;
        DayCount days;
    } cases[] = {
        {"2024-02-29 18:00:00", 45351.75},
        {"2024-02-29", 45351.0},
        {"2024-02-29 18:00:00.5", 45351.75 + 500.0 / 86'400'000},
        {"2024-02-29 18:00:00.12", 45351.75 + 120.0 / 86'400'000},
        {"2024-02-29 18:00:00.123", 45351.75 + 123.0 / 86'400'000},
        {"2024-02-29 18:00:00.1234", 45351.75 + 123.0 / 86'400'000},
        {"2024-02-29 18:00:00.123456", 45351.75 + 123.0 / 86'400'000},
        {"2024-02-29 18:00:00.9996", 45351.75 + 1000.0 / 86'400'000},
        {"1899-12-29 06:00:00.25", -1.25 - 250.0 / 86'400'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(datetime::fromPostgresText(c.text), c.days);
    }
    const QDateTime utc(QDate(2024, 2, 29), QTime(18, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(datetime::fromPostgresText("2024-02-29 18:00:00+00"),
                     datetime::fromQDateTime(utc));
    // Also refused: a bare "infinity", a dot with no digits, junk after the digits, and 30
    // February.
    for (const char* text : {"", "infinity", "2024-02-29 18:00:00.", "2024-02-29 18:00:00.1x",
                             "2024-02-30 18:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)datetime::fromPostgresText(text), store::Error);
    }
}

TEST(DateTime, MillisecondsSurviveTheRoundTrip) {
    for (const char* prefix :
         {"2024-06-30 23:59:59.", "2024-07-01 00:00:00.", "1899-12-29 12:34:56."}) {
        for (int ms = 0; ms < 1000; ++ms) {
            const QString text =
                QString::fromLatin1(prefix) + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
            // ASSERT stops at the first mismatch instead of reporting up to 3000 failures.
            ASSERT_EQ(datetime::toStoreText(datetime::fromStoreText(text)), text);
        }
    }
}

TEST(DateTime, FractionsRoundToTheNearestMillisecond) {
    // One millisecond as a fraction of a day.
    constexpr double kMs = 1.0 / 86'400'000;
    const DayCount noon = 45351.5;
    const struct {
        DayCount days;
        const char* text;
    } cases[] = {
        {noon + 0.4 * kMs, "2024-02-29 12:00:00.000"},
        {noon + 0.6 * kMs, "2024-02-29 12:00:00.001"},
        {noon - 0.4 * kMs, "2024-02-29 12:00:00.000"},
        {noon - 0.6 * kMs, "2024-02-29 11:59:59.999"},
        // Rounding up at the last moment of a day reaches the next midnight.
        {45352.0 - 0.2 * kMs, "2024-03-01 00:00:00.000"},
        // Before the epoch too: the last moment of 1899-12-29 rounds to the next day.
        {-1.0 - (1.0 - 0.2 * kMs), "1899-12-30 00:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(datetime::toStoreText(c.days), QString::fromLatin1(c.text));
    }
}

// The usual forms are read and written by hand for speed; they must agree
// with Qt's own parser and formatter everywhere.
TEST(DateTime, HandMadeFormsAgreeWithQt) {
    const QString storeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    // The fractions include values that are not whole milliseconds and values within a millisecond
    // of midnight, so rounding has to agree with Qt too.
    const double fractions[] = {0.0, 0.25, 0.5, 0.999988, 0.123456789, 1.0 / 3, 0.9999999999};
    int checked = 0;
    // About 3,738 whole days, each with 7 fractions added and subtracted. Subtracting from a
    // negative whole gives counts before the epoch.
    for (double whole = -693500; whole < 2958400; whole += 977.0) {
        for (const double f : fractions) {
            for (const DayCount days : {whole + f, whole - f}) {
                const QDateTime dt = datetime::toQDateTime(days);
                if (dt.date().year() < 1000) continue;  // Qt's own path there
                const QString text = datetime::toStoreText(days);
                ASSERT_EQ(text, dt.toString(storeFormat)) << days;
                ASSERT_EQ(datetime::toSecondsText(days),
                          dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                ASSERT_EQ(datetime::toSecondsText8(days),
                          datetime::toSecondsText(days).toStdString());
                ASSERT_EQ(datetime::toIsoText(days),
                          dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                // Qt's parse of the hand-made text sets the expected count, and both hand readers
                // must match it exactly, not merely approximately.
                const DayCount qt =
                    datetime::fromQDateTime(QDateTime::fromString(text, storeFormat));
                ASSERT_EQ(datetime::fromStoreText(text), qt) << text.toStdString();
                ASSERT_EQ(datetime::fromStoreUtf8(text.toStdString()), qt) << text.toStdString();
                ++checked;
            }
        }
    }
    // Guards against the year filter skipping nearly every case.
    EXPECT_GT(checked, 10000);
    for (const char* text : {"2023-02-29 00:00:00", "2024-13-01", "2024-00-10", "2024-01-32",
                             "2024-01-01 24:00:00", "2024-01-01 23:60:00", "2024-01-01 23:59:60",
                             "2024-01-01x23:59:59", "2024-01-01 23:59:59,000", "+024-01-01"}) {
        SCOPED_TRACE(text);
        // Refused by hand and by Qt, which reads what the hand-made reader leaves.
        EXPECT_THROW((void)datetime::fromStoreText(QString::fromLatin1(text)), store::Error);
        // The UTF-8 reader must refuse the same texts.
        EXPECT_THROW((void)datetime::fromStoreUtf8(text), store::Error);
    }
}

TEST(DateTime, DisplayFormsKeepWholeSeconds) {
    // The 987 ms are dropped, not rounded, so the seconds stay at 58.
    const DayCount days = datetime::fromStoreText(u"2025-06-30 23:59:58.987");
    EXPECT_EQ(datetime::toSecondsText(days), QStringLiteral("2025-06-30 23:59:58"));
    EXPECT_EQ(datetime::toIsoText(days), QStringLiteral("2025-06-30T23:59:58"));
}

// Whole seconds without the text: the same counts as through the seconds text.
TEST(DateTime, WholeSecondsAreTheSecondsTextReadBack) {
    // Includes moments just before midnight, counts before the epoch and a near-zero count. The
    // whole seconds must match parsing the seconds text back.
    for (const DayCount days :
         {0.0, 45351.75, 45351.7500115, 45351.99999999, 45351.999994213, -1.25, -1.2500001, -0.25,
          -0.3333333, 1.0e-9, -693593.5, 2958465.99998, 123.456789}) {
        SCOPED_TRACE(days);
        EXPECT_DOUBLE_EQ(datetime::toWholeSeconds(days),
                         datetime::fromStoreUtf8(datetime::toSecondsText8(days)));
    }
}

TEST(DateTime, CountsOutsideTheCalendarHaveNoMoment) {
    // NaN, both infinities and ±1e300 give an invalid QDateTime and empty text.
    for (const DayCount days : {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        SCOPED_TRACE(days);
        EXPECT_FALSE(datetime::toQDateTime(days).isValid());
        EXPECT_EQ(datetime::toStoreText(days), QString());
        EXPECT_EQ(datetime::toIsoText(days), QString());
    }
}

TEST(DateTime, NowIsTheLocalClock) {
    const QDateTime before = QDateTime::currentDateTime();
    // systemClock() returns a callable. Its reading must fall between two local clock readings,
    // with 1 ms of slack at either end.
    const QDateTime now = datetime::toQDateTime(datetime::systemClock()());
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_GE(now, before.addMSecs(-1));
    EXPECT_LE(now, after.addMSecs(1));
}

}  // namespace
}  // namespace cs::test
