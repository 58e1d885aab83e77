#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "host/Criptografa.h"

namespace cs::bench {

// A large SQLite store for the lookup and policy benchmarks: operators OP00001... in
// group 1 (password control on) with branch 001, each with its history, the
// policy row with a full picture and a repetition depth of 10. The history
// of an operator holds the current encodings of HIST-<code>-<k>, k = 1 the
// newest. Every operator's password is "Atual-<code>".
struct BigStoreShape {
    int operators = 10000;
    int historyPerOperator = 100;
};

[[nodiscard]] QString operatorCode(int n);  // "OP00001"

// The same fixed site key for every benchmark's stores and both sides of
// each comparison.
[[nodiscard]] std::array<std::uint8_t, 32> siteKeyBytes();

// Builds the store at path unless a complete one of this shape is there
// already; returns false when it was reused.
bool buildBigStore(const QString& path, const BigStoreShape& shape,
                   const host::Criptografa& crypto);

}  // namespace cs::bench
