#pragma once

#include <QString>
#include <ostream>

// Readable Qt text in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
