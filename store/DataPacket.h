#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

#include "store/StoreExport.h"
#include "store/Variant.h"

namespace cs::store {

enum class FieldType { String, DateTime, Float, Integer };

struct FieldDef {
    QString name;  // ASCII column name, upper case by convention
    FieldType type = FieldType::String;
    int size = 0;  // maximum characters of a string field; 0 elsewhere
    bool operator==(const FieldDef&) const = default;
};

[[nodiscard]] CS_STORE_EXPORT const char* fieldTypeName(FieldType t) noexcept;

// True when a field or column name is given exactly as declared. Names are
// looked up for every value read and written, so this skips Qt's general
// comparison; callers fall back to a comparison ignoring case.
[[nodiscard]] inline bool sameName(QStringView a, QStringView b) noexcept {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// A record set in transit: column definitions and every row. Values are
// null or of the column's type: 8-bit strings, day counts (DateTime and
// Float as doubles), 32-bit integers. The encoding is documented in
// docs/data-packet.md.
struct CS_STORE_EXPORT DataPacket {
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

// Encodes a packet row by row, without holding its rows as values first (a
// provider streams a query's rows through it). encode() uses it too, so both
// give the same bytes.
class CS_STORE_EXPORT PacketWriter {
public:
    // The encoded start of a packet with these fields, up to its row count.
    [[nodiscard]] static std::string header(const std::vector<FieldDef>& fields);

    // The fields (and header(fields), when the caller keeps it; else it is
    // made here) must outlive the writer.
    explicit PacketWriter(const std::vector<FieldDef>& fields, std::string_view header = {});
    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;
    // The next cell of the current row, null or of its field's type.
    void value(const Variant& v);
    // The same for a value at hand: null; an 8-bit string for a string field.
    void null();
    void string(std::string_view bytes);
    void number(double d);  // for a date-time or floating field
    // Ends the current row; throws Error(Kind::Usage) when it is not complete.
    void endRow();
    [[nodiscard]] Variant::Packet finish();
    [[nodiscard]] const std::vector<FieldDef>& fields() const noexcept { return fields_; }

private:
    const FieldDef& nextField();

    const std::vector<FieldDef>& fields_;
    std::string ownHeader_;
    std::string_view header_;
    std::string rows_;  // the encoded rows, counted, behind a header written last
    std::size_t rowCount_ = 0;
    std::size_t cell_ = 0;
};

}  // namespace cs::store
