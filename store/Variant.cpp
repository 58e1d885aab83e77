/*
 * Typed reads of a Variant and its text form. Each accessor takes the alternative it wants from
 * the held std::variant, and otherwise throws a usage error that names the type held.
 */
#include "store/Variant.h"

#include "store/Error.h"

namespace cs {
namespace {

// Marked noreturn so the accessors below may end on this call without a return, e.g. "variant
// holds a string, not an integer".
[[noreturn]] void wrongType(Variant::Type have, const char* want) {
    throw store::Error(store::Error::Kind::Usage,
                       QStringLiteral("variant holds %1, not %2")
                           .arg(QLatin1String(Variant::typeName(have)), QLatin1String(want)));
}

}  // namespace

bool Variant::asBool() const {
    if (const auto* b = std::get_if<bool>(&value_)) return *b;
    wrongType(type(), "a Boolean");
}

std::int32_t Variant::asInt() const {
    if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
    wrongType(type(), "an integer");
}

double Variant::asDouble() const {
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    // An integer widens: Variant(3).asDouble() gives 3.0, while asInt() on a double throws.
    if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
    wrongType(type(), "a number");
}

const std::string& Variant::asString() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    wrongType(type(), "a string");
}

const Variant::Array& Variant::asArray() const {
    if (const auto* a = std::get_if<Array>(&value_)) return *a;
    wrongType(type(), "an array");
}

const Variant::Packet& Variant::asPacket() const {
    if (const auto* p = std::get_if<Packet>(&value_)) return *p;
    wrongType(type(), "a data packet");
}

// Only a string is moved out; any other type goes to the const overload through the cast, which
// picks that overload and not this one again.
std::string Variant::toText() && {
    if (auto* s = std::get_if<std::string>(&value_)) return std::move(*s);
    return static_cast<const Variant&>(*this).toText();
}

std::string Variant::toText() const& {
    switch (type()) {
        case Type::Empty:
        case Type::Null:
            return {};
        case Type::Boolean:
            return asBool() ? "True" : "False";
        case Type::Integer:
            return std::to_string(asInt());
        // 0.1 gives "0.1" and 2.0 gives "2".
        case Type::Float:
            // 15 significant digits, no exponent for ordinary values, no ".0".
            return QString::number(asDouble(), 'g', 15).toStdString();
        case Type::String:
            return asString();
        // Arrays and packets leave the switch to reach the throw below.
        case Type::Array:
        case Type::Packet:
            break;
    }
    wrongType(type(), "a value with a text form");
}

// These names fill the "holds %1" of wrongType's message; the last return covers a value outside
// the enumerators.
const char* Variant::typeName(Type t) noexcept {
    switch (t) {
        case Type::Empty:
            return "empty";
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "a Boolean";
        case Type::Integer:
            return "an integer";
        case Type::Float:
            return "a floating value";
        case Type::String:
            return "a string";
        case Type::Array:
            return "an array";
        case Type::Packet:
            return "a data packet";
    }
    return "an unknown type";
}

}  // namespace cs
