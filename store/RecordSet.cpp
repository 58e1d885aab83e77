#include "store/RecordSet.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "store/DateTime.h"
#include "store/Error.h"

namespace cs::store {

void RecordSet::createDataSet(std::vector<FieldDef> fields) {
    packet_ = DataPacket{std::move(fields), {}};
    current_ = 0;
    pending_.reset();
    active_ = true;
}

void RecordSet::close() noexcept {
    packet_ = {};
    current_ = 0;
    pending_.reset();
    active_ = false;
}

void RecordSet::setData(const Variant& v) {
    if (!v.isPacket()) {
        throw Error(Error::Kind::Packet, QStringLiteral("expected a data packet, got %1")
                                             .arg(QLatin1String(Variant::typeName(v.type()))));
    }
    DataPacket decoded = DataPacket::decode(v.asPacket());
    packet_ = std::move(decoded);
    current_ = 0;
    pending_.reset();
    active_ = true;
}

Variant RecordSet::data() const {
    // The same bytes as packet_.encode(); the fields' part is kept between calls.
    if (header_.empty() || headerFields_ != packet_.fields) {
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
    setData(Variant(Variant::Packet{f.readAll()}));
}

void RecordSet::saveToFile(const QString& path) const {
    QSaveFile f(path);
    const Variant::Packet p = packet_.encode();
    if (!f.open(QIODevice::WriteOnly) || f.write(p.bytes) != p.bytes.size() || !f.commit()) {
        throw Error(Error::Kind::Packet,
                    QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    }
}

void RecordSet::append() {
    if (!active_) throw Error(Error::Kind::RecordSet, QStringLiteral("record set is not active"));
    pending_.emplace(packet_.fields.size(), Variant::null());
}

void RecordSet::setField(QStringView name, Variant value) {
    if (!pending_) {
        throw Error(Error::Kind::RecordSet, QStringLiteral("record set is not in append mode"));
    }
    const std::size_t i = indexOf(name);
    (*pending_)[i] = coerce(packet_.fields[i], std::move(value));
}

void RecordSet::post() {
    if (!pending_) {
        throw Error(Error::Kind::RecordSet, QStringLiteral("record set is not in append mode"));
    }
    packet_.rows.push_back(std::move(*pending_));
    pending_.reset();
    current_ = packet_.rows.size() - 1;
}

const Variant& RecordSet::field(QStringView name) const {
    const std::size_t i = indexOf(name);
    if (eof()) throw Error(Error::Kind::RecordSet, QStringLiteral("record set has no current row"));
    return packet_.rows[current_][i];
}

std::string RecordSet::asString(QStringView name) const {
    const std::size_t i = indexOf(name);
    if (eof()) return {};
    const Variant& v = packet_.rows[current_][i];
    if (v.isNull() || v.isEmpty()) return {};
    if (packet_.fields[i].type == FieldType::DateTime) {
        return datetime::toSecondsText(v.asDouble()).toStdString();
    }
    return v.toText();
}

std::size_t RecordSet::indexOf(QStringView name) const {
    const int i = packet_.fieldIndex(name);
    if (i < 0) {
        throw Error(Error::Kind::RecordSet,
                    QStringLiteral("record set has no field %1").arg(name.toString()));
    }
    return static_cast<std::size_t>(i);
}

// Stores a value in a field's own type; a longer string is cut to the width.
Variant RecordSet::coerce(const FieldDef& f, Variant value) const {
    if (value.isNull() || value.isEmpty()) return Variant::null();
    switch (f.type) {
        case FieldType::String: {
            std::string s = std::move(value).toText();
            if (f.size > 0 && s.size() > static_cast<std::size_t>(f.size)) {
                s.resize(static_cast<std::size_t>(f.size));
            }
            return Variant(std::move(s));
        }
        case FieldType::DateTime:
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
    return Variant::null();
}

}  // namespace cs::store
