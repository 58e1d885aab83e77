#pragma once

#include <QString>
#include <string>

namespace cs::bench {

// What the generated store holds: operators in ten groups, all permitted at
// branch "001", each with the same number of history rows.
struct BenchStoreSize {
    int operators = 10'000;
    int historyPerOperator = 100;
};

// The code of operator i (0-based), as the store holds it: "OP00042".
[[nodiscard]] std::string benchOperatorCode(int i);

// Makes sure an SQLite store of that size exists at path, building it when it
// is missing or was built for another size (one transaction, prepared
// inserts, into a temporary file renamed when complete). Returns true when it
// was built now.
bool ensureBenchStore(const QString& path, BenchStoreSize size);

}  // namespace cs::bench
