/*
 * Serialises a DataPacket to CBOR and back. The packet is one top-level map holding a format tag,
 * a version number, an array of field definitions (name, type name, size) and an array of rows;
 * each row is an array with one value per field. encode walks the fields and then the rows,
 * turning each Variant into a CBOR null, text, double or integer according to its column's type.
 * decode parses the bytes in one pass, checks the header, rebuilds the field list, and then checks
 * every cell against its field through decodeValue. Every rejection goes through malformed, so a
 * caller sees a single Error kind, Packet, for any bad input.
 */
#include "DataPacket.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <cmath>
#include <limits>

#include "Cp1252.h"
#include "Error.h"

namespace cs::store {
namespace {

// Written into every encoded packet and compared exactly on decode; a map with any other format
// string is rejected before its fields are read.
constexpr auto kFormat = "controlesenha.packet";
// decode accepts only this exact version; any other integer raises a Packet error worded as
// unsupported rather than malformed.
constexpr qint64 kVersion = 1;
// Bounds that a real packet never reaches; they keep a hostile packet from
// asking for absurd allocations.
constexpr qsizetype kMaxFields = 1024;
// Upper bound on a declared field size (1,048,576); decode rejects larger sizes, so the later cast
// of the size to int cannot overflow.
constexpr qint64 kMaxStringSize = 1 << 20;
// Date-times: 0001-01-01 00:00 to 9999-12-31 23:59:59.999 as day counts.
constexpr double kMinDays = -693594.0;
// A DateTime cell is rejected only when its day count falls below kMinDays or above kMaxDays, so
// both bounds themselves are accepted.
constexpr double kMaxDays = 2958466.0;

// The single exit for every structural problem. It never returns, which lets callers such as
// typeFromName end without a return statement.
[[noreturn]] void malformed(const QString& why) {
    throw Error(Error::Kind::Packet, QStringLiteral("malformed data packet: ") + why);
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// The inverse of fieldTypeName. The match is case-sensitive, so "String" is rejected as an unknown
// type.
FieldType typeFromName(const QString& name) {
    if (name == QLatin1String("string")) return FieldType::String;
    if (name == QLatin1String("datetime")) return FieldType::DateTime;
    if (name == QLatin1String("float")) return FieldType::Float;
    if (name == QLatin1String("integer")) return FieldType::Integer;
    malformed(QStringLiteral("unknown field type"));
}

// Null and empty Variants both become CBOR null, so the difference between them is lost in transit
// and both come back as null. DateTime and Float share the double form; only the field definition
// tells them apart on decode.
QCborValue encodeValue(const FieldDef& f, const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QCborValue(QCborValue::Null);
    switch (f.type) {
        case FieldType::String:
            return QCborValue(cp1252::toUnicode(v.asString()));
        case FieldType::DateTime:
        case FieldType::Float:
            return QCborValue(v.asDouble());
        case FieldType::Integer:
            return QCborValue(static_cast<qint64>(v.asInt()));
    }
    return {};
}

// Checks one cell against its field and converts it. Any mismatch throws through malformed and
// names the field. A CBOR null is accepted for every type.
Variant decodeValue(const FieldDef& f, const QCborValue& v) {
    if (v.isNull()) return Variant::null();
    switch (f.type) {
        case FieldType::String: {
            if (!v.isString()) malformed(QStringLiteral("field %1 holds a non-string").arg(f.name));
            const QString text = v.toString();
            // A size of 0 means no limit. Otherwise the value is rejected, not truncated: a field
            // of size 10 holding an 11-character string fails here.
            if (f.size > 0 && text.size() > f.size) {
                malformed(QStringLiteral("field %1 holds more than %2 characters")
                              .arg(f.name)
                              .arg(f.size));
            }
            // Strings travel as Unicode but are held as 8-bit Windows-1252 text. A character with
            // no form in that code page is refused here rather than lost in the conversion below.
            if (!cp1252::representable(text)) {
                malformed(QStringLiteral("field %1 holds a character without a Windows-1252 form")
                              .arg(f.name));
            }
            return Variant(cp1252::fromUnicode(text));
        }
        case FieldType::DateTime:
        case FieldType::Float: {
            // CBOR integers are accepted for numeric fields, so an encoder that writes 2.0 as the
            // integer 2 still decodes to the double 2.0.
            if (!v.isDouble() && !v.isInteger()) {
                malformed(QStringLiteral("field %1 holds a non-number").arg(f.name));
            }
            const double d = v.toDouble();
            // NaN and the infinities pass the type check as CBOR doubles, so they are caught
            // separately.
            if (!std::isfinite(d)) malformed(QStringLiteral("field %1 is not finite").arg(f.name));
            if (f.type == FieldType::DateTime && (d < kMinDays || d > kMaxDays)) {
                malformed(QStringLiteral("field %1 is outside the years 1 to 9999").arg(f.name));
            }
            return Variant(d);
        }
        case FieldType::Integer: {
            // Unlike the numeric case, a double such as 3.0 is rejected here; only CBOR integers
            // are allowed.
            if (!v.isInteger())
                malformed(QStringLiteral("field %1 holds a non-integer").arg(f.name));
            const qint64 i = v.toInteger();
            // CBOR integers are 64-bit. Anything outside int32, for example 2147483648, is
            // rejected rather than wrapped by the cast below.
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

// The names returned here are exactly the ones typeFromName accepts, so encode and decode agree on
// them.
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

// Linear scan that returns the first match. Because case is ignored, "name" and "NAME" count as
// the same field, and decode uses this to reject duplicates.
int DataPacket::fieldIndex(QStringView name) const noexcept {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (name.compare(fields[i].name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Each field becomes a map of name, type and size, and each row an array of encoded cells in field
// order. A row whose width differs from the field count throws a Usage error, because decode would
// refuse such a packet. The cells themselves are not checked against their field types.
Variant::Packet DataPacket::encode() const {
    QCborArray fieldArray;
    for (const FieldDef& f : fields) {
        QCborMap m;
        m.insert(key("name"), f.name);
        m.insert(key("type"), QString::fromLatin1(fieldTypeName(f.type)));
        m.insert(key("size"), f.size);
        fieldArray.append(m);
    }
    QCborArray rowArray;
    for (const auto& row : rows) {
        if (row.size() != fields.size()) {
            throw Error(Error::Kind::Usage, QStringLiteral("row width differs from the fields"));
        }
        QCborArray r;
        for (std::size_t i = 0; i < row.size(); ++i) r.append(encodeValue(fields[i], row[i]));
        rowArray.append(r);
    }
    QCborMap top;
    top.insert(key("format"), QString::fromLatin1(kFormat));
    top.insert(key("version"), kVersion);
    top.insert(key("fields"), fieldArray);
    top.insert(key("rows"), rowArray);
    return {QCborValue(top).toCbor()};
}

// Checks run in a fixed order: CBOR syntax, no bytes after the first item, a map, the format tag,
// the version, and then the two arrays. Fields are decoded before rows because each cell is
// checked against the field at its position.
DataPacket DataPacket::decode(const Variant::Packet& packet) {
    QCborStreamReader reader(packet.bytes);
    // fromCbor reads exactly one top-level item and stops at its end; the offset comparison below
    // then catches anything appended after it.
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
    // The version must be an integer equal to kVersion. A missing version reads as undefined and
    // fails here too.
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
    // Checked before the loop, so a packet with an enormous field list is refused without being
    // built.
    if (fieldArray.size() > kMaxFields) malformed(QStringLiteral("too many fields"));
    for (const QCborValue& fv : fieldArray) {
        if (!fv.isMap()) malformed(QStringLiteral("field definition is not a map"));
        const QCborMap fm = fv.toMap();
        const QCborValue name = fm.value(key("name"));
        const QCborValue type = fm.value(key("type"));
        const QCborValue size = fm.value(key("size"));
        // A field needs a non-empty name, a textual type and a size from 0 to kMaxStringSize. The
        // size is kept for every type, although only string cells are checked against it.
        if (!name.isString() || name.toString().isEmpty() || !type.isString() ||
            !size.isInteger() || size.toInteger() < 0 || size.toInteger() > kMaxStringSize) {
            malformed(QStringLiteral("bad field definition"));
        }
        FieldDef f{name.toString(), typeFromName(type.toString()),
                   static_cast<int>(size.toInteger())};
        // Names are compared without regard to case, so "Id" after "ID" is a duplicate.
        if (out.fieldIndex(f.name) >= 0) malformed(QStringLiteral("duplicate field ") + f.name);
        out.fields.push_back(std::move(f));
    }
    const QCborArray rowArray = rowsValue.toArray();
    out.rows.reserve(static_cast<std::size_t>(rowArray.size()));
    for (const QCborValue& rv : rowArray) {
        if (!rv.isArray()) malformed(QStringLiteral("row is not an array"));
        const QCborArray r = rv.toArray();
        // Each row must have exactly one cell per field; a short or long row is rejected, never
        // padded.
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
