#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "Variant.h"

namespace cs::store {

enum class FieldType { String, DateTime, Float, Integer };

struct FieldDef {
    QString name;  // ASCII column name, upper case by convention
    FieldType type = FieldType::String;
    int size = 0;  // maximum characters of a string field; 0 elsewhere
    bool operator==(const FieldDef&) const = default;
};

[[nodiscard]] const char* fieldTypeName(FieldType t) noexcept;

// A record set in transit: column definitions and every row. Values are
// null or of the column's type: 8-bit strings, day counts (DateTime and
// Float as doubles), 32-bit integers. The encoding is documented in
// docs/data-packet.md.
struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<std::vector<Variant>> rows;

    // Index of a field by name, ignoring case; -1 when absent.
    [[nodiscard]] int fieldIndex(QStringView name) const noexcept;

    [[nodiscard]] Variant::Packet encode() const;
    // Throws Error(Kind::Packet) for anything that is not a well-formed packet
    // of a supported version; never reads past the given bytes.
    [[nodiscard]] static DataPacket decode(const Variant::Packet& packet);

    bool operator==(const DataPacket&) const = default;
};

}  // namespace cs::store
