#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "store/StoreExport.h"

namespace cs {

// A tagged value: empty, null, Boolean, integer, floating, 8-bit string,
// array, or a data packet. Service functions return variants, and a consumer
// tells a data packet from a failure text by the type alone.
class CS_STORE_EXPORT Variant {
public:
    enum class Type { Empty, Null, Boolean, Integer, Float, String, Array, Packet };

    using Array = std::vector<Variant>;
    // A serialised record set (see DataPacket); kept encoded, as a remote call would carry it.
    struct Packet {
        QByteArray bytes;
        bool operator==(const Packet&) const = default;
    };
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };

    Variant() noexcept = default;
    static Variant null() { return Variant(NullTag{}); }
    Variant(NullTag) : value_(NullTag{}) {}
    Variant(bool b) : value_(b) {}
    Variant(std::int32_t i) : value_(i) {}
    Variant(double d) : value_(d) {}
    Variant(std::string s) : value_(std::move(s)) {}
    Variant(const char* s) : value_(std::string(s)) {}
    Variant(Array a) : value_(std::move(a)) {}
    Variant(Packet p) : value_(std::move(p)) {}
    // Strings inside the system are 8-bit: convert Unicode text explicitly (cp1252).
    Variant(const QString&) = delete;
    Variant(std::int64_t) = delete;
    Variant(void*) = delete;

    [[nodiscard]] Type type() const noexcept { return static_cast<Type>(value_.index()); }
    [[nodiscard]] bool isEmpty() const noexcept { return type() == Type::Empty; }
    [[nodiscard]] bool isNull() const noexcept { return type() == Type::Null; }
    [[nodiscard]] bool isString() const noexcept { return type() == Type::String; }
    [[nodiscard]] bool isArray() const noexcept { return type() == Type::Array; }
    [[nodiscard]] bool isPacket() const noexcept { return type() == Type::Packet; }
    [[nodiscard]] bool isNumber() const noexcept {
        return type() == Type::Integer || type() == Type::Float;
    }

    // Typed access; throws store::Error(Kind::Usage) when the type differs.
    [[nodiscard]] bool asBool() const;
    [[nodiscard]] std::int32_t asInt() const;
    [[nodiscard]] double asDouble() const;  // integer or float
    [[nodiscard]] const std::string& asString() const;
    [[nodiscard]] const Array& asArray() const;
    [[nodiscard]] const Packet& asPacket() const;

    // The value's text form: empty and null give "", numbers their decimal
    // digits (a whole float without a fraction), Booleans "True"/"False".
    // Arrays and packets have none and throw.
    [[nodiscard]] std::string toText() const&;
    // The same, moving a string out instead of copying it.
    [[nodiscard]] std::string toText() &&;

    bool operator==(const Variant&) const = default;

    [[nodiscard]] static const char* typeName(Type t) noexcept;

private:
    std::variant<std::monostate, NullTag, bool, std::int32_t, double, std::string, Array, Packet>
        value_;
};

}  // namespace cs
