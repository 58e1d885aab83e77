/*
 * A record set keeps its packet either as undecoded bytes (encoded_) or as decoded fields and rows
 * (packet_), and decodes lazily the first time fields or rows are needed. createDataSet, setData
 * and loadFromFile replace the contents, reset the cursor and drop any pending row. New rows are
 * built by append, then setField for each value, then post; setField and post throw unless append
 * came first. data and saveToFile encode the decoded packet back to bytes.
 */
#include "store/RecordSet.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "store/DateTime.h"
#include "store/Error.h"

namespace cs::store {

// Once decoding succeeds, later calls return packet_ without decoding again.
const DataPacket& RecordSet::decoded() const {
    if (encoded_) {
        packet_ = DataPacket::decode(*encoded_);  // throws, and stays undecoded
        encoded_.reset();
    }
    return packet_;
}

// The undecoded bytes are dropped so that a later decoded() cannot overwrite the new fields.
void RecordSet::createDataSet(std::vector<FieldDef> fields) {
    encoded_.reset();
    packet_ = DataPacket{std::move(fields), {}};
    current_ = 0;
    pending_.reset();
    active_ = true;
}

// After close, append throws until the set is made active again.
void RecordSet::close() noexcept {
    encoded_.reset();
    packet_ = {};
    current_ = 0;
    pending_.reset();
    active_ = false;
}

// The bytes are kept undecoded, so a malformed packet only throws at the first field access, data
// or save.
void RecordSet::setData(const Variant& v) {
    if (!v.isPacket()) {
        throw Error(Error::Kind::Packet, QStringLiteral("expected a data packet, got %1")
                                             .arg(QLatin1String(Variant::typeName(v.type()))));
    }
    encoded_ = v.asPacket();
    packet_ = {};
    current_ = 0;
    pending_.reset();
    active_ = true;
}

Variant RecordSet::data() const {
    (void)decoded();
    // The same bytes as packet_.encode(); the fields' part is kept between calls.
    if (header_.empty() || headerFields_ != packet_.fields) {
        // The header is rebuilt only when the fields differ from those it was built for, for
        // example after createDataSet.
        header_ = PacketWriter::header(packet_.fields);
        headerFields_ = packet_.fields;
    }
    PacketWriter w(packet_.fields, header_);
    for (const auto& row : packet_.rows) {
        for (const Variant& v : row) w.value(v);
        w.endRow();
    }
    return Variant(w.finish());
}

void RecordSet::loadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Error(Error::Kind::Packet,
                    QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    }
    // Reading and decoding come before any state changes, so a failure leaves the old contents in
    // place.
    DataPacket read = DataPacket::decode(Variant::Packet{f.readAll()});
    encoded_.reset();
    packet_ = std::move(read);
    current_ = 0;
    pending_.reset();
    active_ = true;
}

void RecordSet::saveToFile(const QString& path) const {
    // QSaveFile replaces path only on commit, so a failed write leaves an existing file untouched.
    // Encoding runs before open, so a decode error throws before any file is written.
    QSaveFile f(path);
    const Variant::Packet p = decoded().encode();
    if (!f.open(QIODevice::WriteOnly) || f.write(p.bytes) != p.bytes.size() || !f.commit()) {
        throw Error(Error::Kind::Packet,
                    QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    }
}

void RecordSet::append() {
    if (!active_) throw Error(Error::Kind::RecordSet, QStringLiteral("record set is not active"));
    // The pending row holds one null per field; calling append again discards an unposted row.
    pending_.emplace(decoded().fields.size(), Variant::null());
}

void RecordSet::setField(QStringView name, Variant value) {
    if (!pending_) {
        throw Error(Error::Kind::RecordSet, QStringLiteral("record set is not in append mode"));
    }
    // indexOf throws on an unknown name before anything is stored; it has also decoded packet_, so
    // indexing fields is valid.
    const std::size_t i = indexOf(name);
    (*pending_)[i] = coerce(packet_.fields[i], std::move(value));
}

void RecordSet::post() {
    if (!pending_) {
        throw Error(Error::Kind::RecordSet, QStringLiteral("record set is not in append mode"));
    }
    DataPacket& p = decoded();
    p.rows.push_back(std::move(*pending_));
    pending_.reset();
    // The cursor moves to the row just posted.
    current_ = p.rows.size() - 1;
}

const Variant& RecordSet::field(QStringView name) const {
    // The name is checked first, so an unknown field throws even when there is no current row.
    const std::size_t i = indexOf(name);
    if (eof()) throw Error(Error::Kind::RecordSet, QStringLiteral("record set has no current row"));
    return packet_.rows[current_][i];  // decoded by indexOf()
}

std::string RecordSet::asString(QStringView name) const {
    const std::size_t i = indexOf(name);
    // Unlike field(), a missing current row gives an empty string rather than an error.
    if (eof()) return {};
    const Variant& v = packet_.rows[current_][i];
    if (v.isNull() || v.isEmpty()) return {};
    // A DateTime field holds a double, which is shown as seconds text.
    if (packet_.fields[i].type == FieldType::DateTime) {
        return datetime::toSecondsText(v.asDouble()).toStdString();
    }
    return v.toText();
}

std::size_t RecordSet::indexOf(QStringView name) const {
    const int i = decoded().fieldIndex(name);
    if (i < 0) {
        throw Error(Error::Kind::RecordSet,
                    QStringLiteral("record set has no field %1").arg(name.toString()));
    }
    return static_cast<std::size_t>(i);
}

// Stores a value in a field's own type; a longer string is cut to the width.
Variant RecordSet::coerce(const FieldDef& f, Variant value) const {
    // A null or empty value becomes null whatever the field type.
    if (value.isNull() || value.isEmpty()) return Variant::null();
    switch (f.type) {
        case FieldType::String: {
            std::string s = std::move(value).toText();
            // A size of zero or less means no limit; with size 3, "abcdef" becomes "abc".
            if (f.size > 0 && s.size() > static_cast<std::size_t>(f.size)) {
                s.resize(static_cast<std::size_t>(f.size));
            }
            return Variant(std::move(s));
        }
        case FieldType::DateTime:
            // Text is parsed as a stored date; any other value is taken as a double.
            if (value.isString()) {
                if (value.asString().empty()) return Variant::null();
                const std::string& text = value.asString();
                const bool ascii = std::all_of(text.begin(), text.end(), [](char ch) {
                    return static_cast<unsigned char>(ch) < 0x80;
                });
                // ASCII reads the same as UTF-8, and quicker.
                return Variant(ascii ? datetime::fromStoreUtf8(text)
                                     : datetime::fromStoreText(QString::fromLatin1(text)));
            }
            return Variant(value.asDouble());
        case FieldType::Float:
            return Variant(value.asDouble());
        case FieldType::Integer:
            return Variant(value.asInt());
    }
    // This is reached only for a type value outside the cases above.
    return Variant::null();
}

}  // namespace cs::store
