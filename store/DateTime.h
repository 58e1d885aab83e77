#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <functional>
#include <string>
#include <string_view>

#include "store/StoreExport.h"

// Date-times inside the system are a floating day count since 1899-12-30 in
// local time, the fraction being the time of day. These helpers convert at the
// edges: Qt's own type, the store's text form, and display text.
namespace cs::datetime {

using DayCount = double;

// Returns "now" on the local clock; injected wherever the moment matters.
using Clock = std::function<DayCount()>;

[[nodiscard]] CS_STORE_EXPORT DayCount fromQDateTime(const QDateTime& local);
// Local time, millisecond resolution; invalid for a count that is not finite or
// lies far outside the calendar (the text forms of such a count are empty).
[[nodiscard]] CS_STORE_EXPORT QDateTime toQDateTime(DayCount days);
[[nodiscard]] CS_STORE_EXPORT DayCount now();
[[nodiscard]] CS_STORE_EXPORT Clock systemClock();

// The SQLite store's form, "YYYY-MM-DD HH:MM:SS.SSS".
[[nodiscard]] CS_STORE_EXPORT QString toStoreText(DayCount days);
// The same, as 8-bit (ASCII) text.
[[nodiscard]] CS_STORE_EXPORT std::string toStoreText8(DayCount days);
// Reads the store's text form (with or without milliseconds, "T" or blank
// between date and time). Throws store::Error(Kind::Statement) on other text.
[[nodiscard]] CS_STORE_EXPORT DayCount fromStoreText(QStringView text);
// The same, from UTF-8 text as SQLite gives it.
[[nodiscard]] CS_STORE_EXPORT DayCount fromStoreUtf8(std::string_view text);
// PostgreSQL's ISO text of a date, a timestamp (up to six digits of a
// second, kept to the millisecond) or a timestamp with a time zone (moved
// to local time). Throws store::Error(Kind::Statement) on other text.
[[nodiscard]] CS_STORE_EXPORT DayCount fromPostgresText(std::string_view text);

// The moment to the whole second, as its seconds text (below) reads back.
[[nodiscard]] CS_STORE_EXPORT DayCount toWholeSeconds(DayCount days);
// Seconds precision, as a record field copied through its text value keeps it.
[[nodiscard]] CS_STORE_EXPORT QString toSecondsText(DayCount days);  // "YYYY-MM-DD HH:MM:SS"
[[nodiscard]] CS_STORE_EXPORT std::string toSecondsText8(
    DayCount days);  // the same, as an 8-bit string
// "YYYY-MM-DDTHH:MM:SS", the form printed by the command-line tool.
[[nodiscard]] CS_STORE_EXPORT QString toIsoText(DayCount days);

}  // namespace cs::datetime
