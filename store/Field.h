#pragma once

#include <QString>
#include <string>

#include "Statement.h"

namespace cs::store {

// A named handle on one column of a query, as a data module declares it.
class Field {
public:
    Field(const Query& query, const char* column)
        : query_(query), column_(QString::fromLatin1(column)) {}

    [[nodiscard]] Variant value() const { return query_.field(column_); }
    [[nodiscard]] std::string asString() const { return query_.fieldText(column_); }
    [[nodiscard]] bool isNull() const { return value().isNull(); }
    // Null reads as 0, like an empty numeric field.
    [[nodiscard]] double asFloat() const {
        const Variant v = value();
        return v.isNull() ? 0.0 : v.asDouble();
    }
    [[nodiscard]] const QString& fieldName() const noexcept { return column_; }

private:
    const Query& query_;
    QString column_;
};

}  // namespace cs::store
