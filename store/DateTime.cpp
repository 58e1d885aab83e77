#include "store/DateTime.h"

#include <cmath>
#include <optional>
#include <string>

#include "store/Error.h"

namespace cs::datetime {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;
// Far beyond the years 0001 to 9999 (-693593 to 2958465 days), well inside what a date holds.
constexpr double kMaxDays = 1.0e7;

QDate epoch() {
    return QDate(1899, 12, 30);
}

// The store's text is read and written for every date-time of every row, and
// Qt's own parser and formatter are slow at it (format parsing, the time zone
// database for each value); the usual forms are done by hand here, with the
// same results, and anything else goes through Qt.

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

constexpr Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr qint64 kEpochDays = daysFromCivil(1899, 12, 30);

constexpr int daysInMonth(qint64 y, int m) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

char16_t at(QStringView t, qsizetype i) {
    return t[i].unicode();
}
char16_t at(std::string_view t, std::size_t i) {
    return static_cast<unsigned char>(t[i]);
}

// Digits at text[from, from+n) as a number, or -1.
template <typename Text>
int digits(Text text, std::size_t from, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = at(text, from + i);
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM:SS.SSS" ('T' or a
// blank in the middle) with a valid date and time; nothing for anything else.
template <typename Text>
std::optional<DayCount> parseUsual(Text t) {
    if (t.size() != 10 && t.size() != 19 && t.size() != 23) return std::nullopt;
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || at(t, 4) != u'-' || at(t, 7) != u'-' ||
        d > daysInMonth(y, mo)) {
        return std::nullopt;
    }
    int h = 0, mi = 0, s = 0, ms = 0;
    if (t.size() > 10) {
        h = digits(t, 11, 2), mi = digits(t, 14, 2), s = digits(t, 17, 2);
        if ((at(t, 10) != u' ' && at(t, 10) != u'T') || at(t, 13) != u':' || at(t, 16) != u':' ||
            h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
            return std::nullopt;
        }
        if (t.size() == 23) {
            ms = digits(t, 20, 3);
            if (at(t, 19) != u'.' || ms < 0) return std::nullopt;
        }
    }
    const double days = static_cast<double>(daysFromCivil(y, mo, d) - kEpochDays);
    const double fraction = static_cast<double>(((h * 60 + mi) * 60 + s) * 1000 + ms) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// PostgreSQL's "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS[.F...]" (one to six
// digits of a second, rounded to the millisecond), years 1000 to 9999;
// nothing for anything else (a time zone, an era, infinity).
std::optional<DayCount> parsePostgres(std::string_view t) {
    if (t.size() == 10 || t.size() == 19) return parseUsual(t);
    if (t.size() < 21 || t.size() > 26 || t[19] != '.') return std::nullopt;
    const std::optional<DayCount> whole = parseUsual(t.substr(0, 19));
    if (!whole) return std::nullopt;
    int micros = 0;
    for (std::size_t i = 20; i < 26; ++i) {
        const int d = i < t.size() ? t[i] - '0' : 0;
        if (d < 0 || d > 9) return std::nullopt;
        micros = micros * 10 + d;
    }
    const double fraction = static_cast<double>((micros + 500) / 1000) / kMsPerDay;
    return *whole >= 0 ? *whole + fraction : *whole - fraction;
}

// The day and the millisecond of the day a count names, rounded as toQDateTime does.
struct Moment {
    Civil date;
    qint64 ms;
};

std::optional<Moment> momentOf(DayCount days) {
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays) return std::nullopt;
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    qint64 day = static_cast<qint64>(whole) + kEpochDays;
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    return Moment{civilFromDays(day), ms};
}

// "YYYY-MM-DD?HH:MM:SS[.SSS]" for the years 1000 to 9999; nothing elsewhere.
template <typename Char>
bool formatUsual(DayCount days, Char separator, Char (&buf)[23]) {
    const std::optional<Moment> m = momentOf(days);
    if (!m || m->date.year < 1000 || m->date.year > 9999) return false;
    const auto put = [&](int at, qint64 value, int n) {
        for (int i = n - 1; i >= 0; --i, value /= 10) buf[at + i] = Char('0' + value % 10);
    };
    put(0, m->date.year, 4);
    buf[4] = Char('-');
    put(5, m->date.month, 2);
    buf[7] = Char('-');
    put(8, m->date.day, 2);
    buf[10] = separator;
    const qint64 secs = m->ms / 1000;
    put(11, secs / 3600, 2);
    buf[13] = Char(':');
    put(14, secs / 60 % 60, 2);
    buf[16] = Char(':');
    put(17, secs % 60, 2);
    buf[19] = Char('.');
    put(20, m->ms % 1000, 3);
    return true;
}

std::optional<QString> formatUsual(DayCount days, char16_t separator, bool millis) {
    char16_t buf[23];
    if (!formatUsual(days, separator, buf)) return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(buf), millis ? 23 : 19);
}

}  // namespace

DayCount fromQDateTime(const QDateTime& local) {
    const QDateTime lt = local.toLocalTime();
    const double days = static_cast<double>(epoch().daysTo(lt.date()));
    const double fraction = static_cast<double>(lt.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the day part counts down while the time still counts up.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime toQDateTime(DayCount days) {
    // Outside the calendar's range there is no moment to give (and no integer to cast to).
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays) return {};
    const double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    QDate date = epoch().addDays(static_cast<qint64>(whole));
    if (ms >= kMsPerDay) {  // rounding reached the next midnight, a day later on either side
        ms -= kMsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

DayCount now() {
    return fromQDateTime(QDateTime::currentDateTime());
}

Clock systemClock() {
    return &now;
}

QString toStoreText(DayCount days) {
    if (auto text = formatUsual(days, u' ', true)) return *text;
    return toQDateTime(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::string toStoreText8(DayCount days) {
    char buf[23];
    if (formatUsual(days, ' ', buf)) return std::string(buf, sizeof buf);
    return toStoreText(days).toStdString();
}

DayCount fromPostgresText(std::string_view text) {
    if (auto days = parsePostgres(text)) return *days;
    QString iso = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (iso.size() > 10 && iso[10] == u' ') iso[10] = u'T';
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (dt.isValid()) return fromQDateTime(dt);
    throw store::Error(store::Error::Kind::Statement,
                       QStringLiteral("the store holds a date-time that is not in ISO form"));
}

DayCount fromStoreUtf8(std::string_view text) {
    // The blanks QStringView::trimmed() takes away, no more.
    constexpr std::string_view blanks = " \t\n\v\f\r";
    while (!text.empty() && blanks.find(text.front()) != std::string_view::npos) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blanks.find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    if (auto days = parseUsual(text)) return *days;
    return fromStoreText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

DayCount fromStoreText(QStringView text) {
    static const QString formats[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd"),
    };
    if (auto days = parseUsual(text.trimmed())) return *days;
    const QString s = text.trimmed().toString();
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(s, f);
        if (dt.isValid()) return fromQDateTime(dt);
    }
    throw store::Error(store::Error::Kind::Statement,
                       QStringLiteral("the store holds a date-time that is not in the form "
                                      "YYYY-MM-DD HH:MM:SS.SSS"));
}

DayCount toWholeSeconds(DayCount days) {
    // What parseUsual() makes of the text formatUsual() writes, without the text.
    if (const std::optional<Moment> m = momentOf(days);
        m && m->date.year >= 1000 && m->date.year <= 9999) {
        const auto whole = static_cast<double>(
            daysFromCivil(m->date.year, m->date.month, m->date.day) - kEpochDays);
        const double fraction = static_cast<double>(m->ms / 1000 * 1000) / kMsPerDay;
        return whole >= 0 ? whole + fraction : whole - fraction;
    }
    return fromStoreUtf8(toSecondsText8(days));
}

QString toSecondsText(DayCount days) {
    if (auto text = formatUsual(days, u' ', false)) return *text;
    return toQDateTime(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::string toSecondsText8(DayCount days) {
    char buf[23];
    if (formatUsual(days, ' ', buf)) return std::string(buf, 19);
    return toSecondsText(days).toStdString();
}

QString toIsoText(DayCount days) {
    if (auto text = formatUsual(days, u'T', false)) return *text;
    return toQDateTime(days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace cs::datetime
