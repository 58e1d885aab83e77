#pragma once

#include <QVariant>
#include <ostream>

#include "tests/support/QtPrinters.h"

// Readable store values in test failure messages (found by argument lookup).
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << (v.isNull() ? std::string("NULL") : v.toString().toStdString());
}
