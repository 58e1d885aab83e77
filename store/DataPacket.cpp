#include "store/DataPacket.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "store/Cp1252.h"
#include "store/Error.h"

namespace cs::store {
namespace {

constexpr auto kFormat = "controlesenha.packet";
constexpr qint64 kVersion = 1;
// Bounds that a real packet never reaches; they keep a hostile packet from
// asking for absurd allocations.
constexpr qsizetype kMaxFields = 1024;
constexpr qint64 kMaxStringSize = 1 << 20;
// Date-times: 0001-01-01 00:00 to 9999-12-31 23:59:59.999 as day counts.
constexpr double kMinDays = -693594.0;
constexpr double kMaxDays = 2958466.0;

[[noreturn]] void malformed(const QString& why) {
    throw Error(Error::Kind::Packet, QStringLiteral("malformed data packet: ") + why);
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

FieldType typeFromName(const QString& name) {
    if (name == QLatin1String("string")) return FieldType::String;
    if (name == QLatin1String("datetime")) return FieldType::DateTime;
    if (name == QLatin1String("float")) return FieldType::Float;
    if (name == QLatin1String("integer")) return FieldType::Integer;
    malformed(QStringLiteral("unknown field type"));
}

// Writes CBOR directly: building QCborValue trees first costs several times
// the encoding itself, and packets are made on every lookup. The bytes are
// those Qt's encoder gives (definite lengths, 64-bit floats).
class CborWriter {
public:
    explicit CborWriter(std::string& out) : out_(out) {}
    void array(std::size_t n) { head(4, n); }
    void map(std::size_t n) { head(5, n); }
    void text(std::string_view utf8) {
        head(3, utf8.size());
        out_.append(utf8);
    }
    // A field name: nearly always short ASCII, copied without a conversion.
    void name(const QString& s) {
        char buf[64];
        if (s.size() > qsizetype(sizeof buf)) return text(s.toStdString());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (c >= 0x80) return text(s.toStdString());
            buf[i] = static_cast<char>(c);
        }
        text(std::string_view(buf, static_cast<std::size_t>(s.size())));
    }
    // An 8-bit string, as UTF-8; most are ASCII, the same bytes in both.
    void cp1252Text(std::string_view bytes) {
        if (std::all_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return text(bytes);
        }
        text(cp1252::toUtf8(bytes));
    }
    void integer(qint64 i) {
        if (i >= 0) {
            head(0, static_cast<quint64>(i));
        } else {
            head(1, static_cast<quint64>(-1 - i));
        }
    }
    void real(double d) {
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        out_.push_back(char(0xfb));
        for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(char(bits >> shift));
    }
    void null() { out_.push_back(char(0xf6)); }

private:
    void head(int major, quint64 v) {
        const char m = char(major << 5);
        if (v < 24) {
            out_.push_back(char(m | char(v)));
            return;
        }
        int bytes = 8;
        char extra = 27;
        if (v <= 0xff) {
            bytes = 1, extra = 24;
        } else if (v <= 0xffff) {
            bytes = 2, extra = 25;
        } else if (v <= 0xffffffffu) {
            bytes = 4, extra = 26;
        }
        out_.push_back(char(m | extra));
        for (int i = bytes - 1; i >= 0; --i) out_.push_back(char(v >> (8 * i)));
    }
    std::string& out_;
};

Variant decodeValue(const FieldDef& f, const QCborValue& v) {
    if (v.isNull()) return Variant::null();
    switch (f.type) {
        case FieldType::String: {
            if (!v.isString()) malformed(QStringLiteral("field %1 holds a non-string").arg(f.name));
            const QString text = v.toString();
            if (f.size > 0 && text.size() > f.size) {
                malformed(QStringLiteral("field %1 holds more than %2 characters")
                              .arg(f.name)
                              .arg(f.size));
            }
            if (!cp1252::representable(text)) {
                malformed(QStringLiteral("field %1 holds a character without a Windows-1252 form")
                              .arg(f.name));
            }
            return Variant(cp1252::fromUnicode(text));
        }
        case FieldType::DateTime:
        case FieldType::Float: {
            if (!v.isDouble() && !v.isInteger()) {
                malformed(QStringLiteral("field %1 holds a non-number").arg(f.name));
            }
            const double d = v.toDouble();
            if (!std::isfinite(d)) malformed(QStringLiteral("field %1 is not finite").arg(f.name));
            if (f.type == FieldType::DateTime && (d < kMinDays || d > kMaxDays)) {
                malformed(QStringLiteral("field %1 is outside the years 1 to 9999").arg(f.name));
            }
            return Variant(d);
        }
        case FieldType::Integer: {
            if (!v.isInteger())
                malformed(QStringLiteral("field %1 holds a non-integer").arg(f.name));
            const qint64 i = v.toInteger();
            if (i < std::numeric_limits<std::int32_t>::min() ||
                i > std::numeric_limits<std::int32_t>::max()) {
                malformed(QStringLiteral("field %1 is out of the 32-bit range").arg(f.name));
            }
            return Variant(static_cast<std::int32_t>(i));
        }
    }
    return {};
}

}  // namespace

const char* fieldTypeName(FieldType t) noexcept {
    switch (t) {
        case FieldType::String:
            return "string";
        case FieldType::DateTime:
            return "datetime";
        case FieldType::Float:
            return "float";
        case FieldType::Integer:
            return "integer";
    }
    return "unknown";
}

int DataPacket::fieldIndex(QStringView name) const noexcept {
    // Names are nearly always given as declared; the exact match is much cheaper.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameName(name, fields[i].name)) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (name.compare(fields[i].name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

Variant::Packet DataPacket::encode() const {
    PacketWriter w(fields);
    for (const auto& row : rows) {
        for (const Variant& v : row) w.value(v);
        w.endRow();
    }
    return w.finish();
}

PacketWriter::PacketWriter(const std::vector<FieldDef>& fields, std::string_view header)
    : fields_(fields), header_(header) {
    rows_.reserve(32 * fields_.size());
    if (header_.empty()) {
        ownHeader_ = PacketWriter::header(fields_);
        header_ = ownHeader_;
    }
}

std::string PacketWriter::header(const std::vector<FieldDef>& fields) {
    std::string head;
    head.reserve(64 + 48 * fields.size());
    CborWriter w(head);
    w.map(4);
    w.text("format");
    w.text(kFormat);
    w.text("version");
    w.integer(kVersion);
    w.text("fields");
    w.array(fields.size());
    for (const FieldDef& f : fields) {
        w.map(3);
        w.text("name");
        w.name(f.name);
        w.text("type");
        w.text(fieldTypeName(f.type));
        w.text("size");
        w.integer(f.size);
    }
    w.text("rows");
    return head;
}

void PacketWriter::value(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return null();
    CborWriter w(rows_);
    switch (nextField().type) {
        case FieldType::String:
            return w.cp1252Text(v.asString());
        case FieldType::DateTime:
        case FieldType::Float:
            return w.real(v.asDouble());
        case FieldType::Integer:
            return w.integer(v.asInt());
    }
}

void PacketWriter::null() {
    (void)nextField();
    CborWriter(rows_).null();
}

void PacketWriter::string(std::string_view bytes) {
    if (nextField().type != FieldType::String) {
        throw Error(Error::Kind::Usage, QStringLiteral("a string for a field of another type"));
    }
    CborWriter(rows_).cp1252Text(bytes);
}

void PacketWriter::number(double d) {
    const FieldType t = nextField().type;
    if (t != FieldType::DateTime && t != FieldType::Float) {
        throw Error(Error::Kind::Usage, QStringLiteral("a number for a field of another type"));
    }
    CborWriter(rows_).real(d);
}

// The field of the next cell, opening a row at its first.
const FieldDef& PacketWriter::nextField() {
    if (cell_ >= fields_.size()) {
        throw Error(Error::Kind::Usage, QStringLiteral("row width differs from the fields"));
    }
    if (cell_ == 0) CborWriter(rows_).array(fields_.size());
    return fields_[cell_++];
}

void PacketWriter::endRow() {
    if (cell_ != fields_.size()) {
        throw Error(Error::Kind::Usage, QStringLiteral("row width differs from the fields"));
    }
    if (fields_.empty()) CborWriter(rows_).array(0);
    cell_ = 0;
    ++rowCount_;
}

Variant::Packet PacketWriter::finish() {
    std::string count;
    CborWriter(count).array(rowCount_);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(header_.size() + count.size() + rows_.size()));
    out.append(header_.data(), static_cast<qsizetype>(header_.size()));
    out.append(count.data(), static_cast<qsizetype>(count.size()));
    out.append(rows_.data(), static_cast<qsizetype>(rows_.size()));
    rows_.clear();
    rowCount_ = 0;
    return {out};
}

DataPacket DataPacket::decode(const Variant::Packet& packet) {
    QCborStreamReader reader(packet.bytes);
    const QCborValue top = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        malformed(reader.lastError().toString());
    }
    if (reader.currentOffset() != packet.bytes.size()) {
        malformed(QStringLiteral("trailing bytes after the packet"));
    }
    if (!top.isMap()) malformed(QStringLiteral("not a map"));
    const QCborMap map = top.toMap();
    if (map.value(key("format")).toString() != QLatin1String(kFormat)) {
        malformed(QStringLiteral("not a controlesenha packet"));
    }
    const QCborValue version = map.value(key("version"));
    if (!version.isInteger() || version.toInteger() != kVersion) {
        throw Error(Error::Kind::Packet, QStringLiteral("unsupported data packet version"));
    }
    const QCborValue fieldsValue = map.value(key("fields"));
    const QCborValue rowsValue = map.value(key("rows"));
    if (!fieldsValue.isArray() || !rowsValue.isArray()) {
        malformed(QStringLiteral("fields or rows missing"));
    }

    DataPacket out;
    const QCborArray fieldArray = fieldsValue.toArray();
    if (fieldArray.size() > kMaxFields) malformed(QStringLiteral("too many fields"));
    for (const QCborValue& fv : fieldArray) {
        if (!fv.isMap()) malformed(QStringLiteral("field definition is not a map"));
        const QCborMap fm = fv.toMap();
        const QCborValue name = fm.value(key("name"));
        const QCborValue type = fm.value(key("type"));
        const QCborValue size = fm.value(key("size"));
        if (!name.isString() || name.toString().isEmpty() || !type.isString() ||
            !size.isInteger() || size.toInteger() < 0 || size.toInteger() > kMaxStringSize) {
            malformed(QStringLiteral("bad field definition"));
        }
        FieldDef f{name.toString(), typeFromName(type.toString()),
                   static_cast<int>(size.toInteger())};
        if (out.fieldIndex(f.name) >= 0) malformed(QStringLiteral("duplicate field ") + f.name);
        out.fields.push_back(std::move(f));
    }
    const QCborArray rowArray = rowsValue.toArray();
    out.rows.reserve(static_cast<std::size_t>(rowArray.size()));
    for (const QCborValue& rv : rowArray) {
        if (!rv.isArray()) malformed(QStringLiteral("row is not an array"));
        const QCborArray r = rv.toArray();
        if (static_cast<std::size_t>(r.size()) != out.fields.size()) {
            malformed(QStringLiteral("row width differs from the fields"));
        }
        std::vector<Variant> row;
        row.reserve(out.fields.size());
        for (qsizetype i = 0; i < r.size(); ++i) {
            row.push_back(decodeValue(out.fields[static_cast<std::size_t>(i)], r.at(i)));
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace cs::store
