/*
 * Turns store variants and data packets into Qt JSON. packetToJson lists each field definition and
 * then each row as an array of cells. Each cell goes through variantToJson, which calls itself for
 * arrays and for nested packets, so packets inside packets come out as their own fields-and-rows
 * objects.
 */
#include "tools/controlesenha/Json.h"

#include "store/Cp1252.h"
#include "store/DateTime.h"

namespace cs::cli {

QJsonValue variantToJson(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            return QJsonValue::Null;
        case Variant::Type::Boolean:
            return v.asBool();
        case Variant::Type::Integer:
            return v.asInt();
        case Variant::Type::Float:
            return v.asDouble();
        case Variant::Type::String:
            return cp1252::toUnicode(v.asString());
        case Variant::Type::Array: {
            QJsonArray a;
            for (const Variant& e : v.asArray()) a.append(variantToJson(e));
            return a;
        }
        case Variant::Type::Packet:
            // The nested packet arrives encoded, so it is decoded here first.
            return packetToJson(store::DataPacket::decode(v.asPacket()));
    }
    // Reached only for a type value outside the enum.
    return QJsonValue::Null;
}

QJsonObject packetToJson(const store::DataPacket& packet) {
    QJsonArray fields;
    for (const store::FieldDef& f : packet.fields) {
        fields.append(
            QJsonObject{{QStringLiteral("name"), f.name},
                        {QStringLiteral("type"), QString::fromLatin1(store::fieldTypeName(f.type))},
                        {QStringLiteral("size"), f.size}});
    }
    QJsonArray rows;
    for (const auto& row : packet.rows) {
        QJsonArray r;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Variant& v = row[i];
            // A blank string counts as no value here, alongside null and empty variants.
            if (v.isNull() || v.isEmpty() || (v.isString() && v.asString().empty())) {
                r.append(QJsonValue::Null);
            } else if (packet.fields[i].type == store::FieldType::DateTime) {
                r.append(datetime::toIsoText(v.asDouble()));
            } else {
                r.append(variantToJson(v));
            }
        }
        rows.append(r);
    }
    return QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}};
}

}  // namespace cs::cli
