#include "DateTime.h"

#include <cmath>

#include "Error.h"

namespace cs::datetime {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;
// Far beyond the years 0001 to 9999 (-693593 to 2958465 days), well inside what a date holds.
constexpr double kMaxDays = 1.0e7;

QDate epoch() {
    return QDate(1899, 12, 30);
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
    return toQDateTime(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

DayCount fromStoreText(QStringView text) {
    static const QString formats[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd"),
    };
    const QString s = text.trimmed().toString();
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(s, f);
        if (dt.isValid()) return fromQDateTime(dt);
    }
    throw store::Error(store::Error::Kind::Statement,
                       QStringLiteral("the store holds a date-time that is not in the form "
                                      "YYYY-MM-DD HH:MM:SS.SSS"));
}

QString toSecondsText(DayCount days) {
    return toQDateTime(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toIsoText(DayCount days) {
    return toQDateTime(days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace cs::datetime
