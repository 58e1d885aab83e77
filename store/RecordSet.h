#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <vector>

#include "store/DataPacket.h"
#include "store/StoreExport.h"
#include "store/Variant.h"

namespace cs::store {

// An in-memory record set: field definitions, rows and a current row. It is
// what a data packet is loaded into on the consumer's side, and what the
// service builds a record in before sending it as a packet.
class CS_STORE_EXPORT RecordSet {
public:
    RecordSet() = default;

    // Makes the record set active and empty with these fields.
    void createDataSet(std::vector<FieldDef> fields);
    void close() noexcept;
    [[nodiscard]] bool active() const noexcept { return active_; }

    // Loads a data packet, replacing what the set held; the first row
    // becomes current. Throws Error(Kind::Packet) when v is not a packet.
    // The packet is decoded when the set is first read, not here: a
    // malformed one is an Error(Kind::Packet) of that first read.
    void setData(const Variant& v);
    [[nodiscard]] Variant data() const;
    [[nodiscard]] const DataPacket& packet() const { return decoded(); }

    // The same, from and to a file holding one encoded packet. A file is
    // decoded as it is read: one that holds no packet leaves the set as it was.
    void loadFromFile(const QString& path);
    void saveToFile(const QString& path) const;

    [[nodiscard]] int recordCount() const { return static_cast<int>(decoded().rows.size()); }
    [[nodiscard]] bool isEmpty() const { return decoded().rows.empty(); }
    [[nodiscard]] bool eof() const { return current_ >= decoded().rows.size(); }
    void first() noexcept { current_ = 0; }
    void next() {
        if (!eof()) ++current_;
    }

    // Appending: append() starts a new row of nulls, setField() fills it,
    // post() stores it and makes it current.
    void append();
    void setField(QStringView name, Variant value);
    void post();

    [[nodiscard]] const std::vector<FieldDef>& fields() const { return decoded().fields; }
    [[nodiscard]] bool hasField(QStringView name) const { return decoded().fieldIndex(name) >= 0; }
    // The current row's value; throws when the field is unknown or there is no row.
    [[nodiscard]] const Variant& field(QStringView name) const;
    // The current row's value as text: date-times to the second, empty for null,
    // and empty when there is no current row (a record set without records).
    [[nodiscard]] std::string asString(QStringView name) const;

private:
    // The packet, decoded from what setData() was given if it has not been yet.
    const DataPacket& decoded() const;
    DataPacket& decoded() {
        return const_cast<DataPacket&>(static_cast<const RecordSet*>(this)->decoded());
    }
    [[nodiscard]] std::size_t indexOf(QStringView name) const;
    [[nodiscard]] Variant coerce(const FieldDef& f, Variant value) const;

    bool active_ = false;
    mutable DataPacket packet_;
    mutable std::optional<Variant::Packet> encoded_;  // given to setData(), not decoded yet
    std::size_t current_ = 0;
    std::optional<std::vector<Variant>> pending_;  // the row being appended
    // The encoded fields of data(), and the fields they were made for.
    mutable std::string header_;
    mutable std::vector<FieldDef> headerFields_;
};

}  // namespace cs::store
