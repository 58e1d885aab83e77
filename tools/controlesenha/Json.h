#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "store/DataPacket.h"
#include "store/Variant.h"

namespace cs::cli {

// {"fields":[{"name","type","size"}],"rows":[[...]]}; date-times as
// YYYY-MM-DDTHH:MM:SS, empty or null values as null.
[[nodiscard]] QJsonObject packetToJson(const store::DataPacket& packet);
// Scalars and arrays of a variant; strings are Windows-1252 and become Unicode.
[[nodiscard]] QJsonValue variantToJson(const Variant& v);

}  // namespace cs::cli
