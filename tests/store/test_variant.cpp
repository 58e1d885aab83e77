// Variants: a consumer tells the kinds apart by type alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/DataPacket.h"
#include "store/Error.h"
#include "store/Variant.h"

namespace cs::test {
namespace {

using Type = Variant::Type;

// Wraps an encoded one-field DataPacket, the only Packet-typed value in these tests.
Variant packet() {
    store::DataPacket p;
    p.fields = {{QStringLiteral("A"), store::FieldType::String, 5}};
    return Variant(p.encode());
}

// For each value, checks its type, that isPacket, isString and isNumber agree with that type, and
// its text, or that toText throws store::Error where text is nullptr. The smallest int is written
// as -2147483647 - 1 because the literal 2147483648 does not fit an int, so negating it would give
// a wider type.
TEST(Variant, EachKindHasItsTypeAndTextForm) {
    const struct {
        const char* what;
        Variant value;
        Type type;
        const char* text;  // nullptr: no text form
    } cases[] = {
        {"empty", Variant(), Type::Empty, ""},
        {"null", Variant::null(), Type::Null, ""},
        {"true", Variant(true), Type::Boolean, "True"},
        {"false", Variant(false), Type::Boolean, "False"},
        {"integer", Variant(42), Type::Integer, "42"},
        {"negative integer", Variant(-2147483647 - 1), Type::Integer, "-2147483648"},
        {"float", Variant(2.5), Type::Float, "2.5"},
        {"whole float", Variant(3.0), Type::Float, "3"},
        {"day count", Variant(45351.75), Type::Float, "45351.75"},
        {"tenth", Variant(0.1), Type::Float, "0.1"},
        {"string", Variant("abc"), Type::String, "abc"},
        {"8-bit string", Variant(std::string("\xE7\x80")), Type::String, "\xE7\x80"},
        {"empty string", Variant(""), Type::String, ""},
        {"array", Variant(Variant::Array{Variant(1), Variant("x")}), Type::Array, nullptr},
        {"packet", packet(), Type::Packet, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.type(), c.type);
        EXPECT_EQ(c.value.isPacket(), c.type == Type::Packet);
        EXPECT_EQ(c.value.isString(), c.type == Type::String);
        // Numbers span both Integer and Float; e.g. 3.0 counts as a number and its text is "3",
        // yet its type stays Float.
        EXPECT_EQ(c.value.isNumber(), c.type == Type::Integer || c.type == Type::Float);
        if (c.text != nullptr) {
            EXPECT_EQ(c.value.toText(), c.text);
        } else {
            EXPECT_THROW((void)c.value.toText(), store::Error);
        }
    }
}

// Pairs that look alike (1 and 1.0, 0 and false, "1" and 1, empty and null) must differ both as
// values and in type, so equality never converts between kinds.
TEST(Variant, SimilarValuesOfOtherKindsDiffer) {
    const Variant p = packet();
    const std::pair<Variant, Variant> pairs[] = {
        {Variant(), Variant::null()},
        {Variant(), Variant("")},
        {Variant::null(), Variant("")},
        {Variant(1), Variant(1.0)},
        {Variant(1), Variant(true)},
        {Variant(0), Variant(false)},
        {Variant("1"), Variant(1)},
        // A failure text is never taken for a packet, even with the same bytes.
        {p, Variant(p.asPacket().bytes.toStdString())},
        {Variant(Variant::Array{}), Variant()},
    };
    for (const auto& [a, b] : pairs) {
        // typeName in the failure message shows which pair compared equal.
        EXPECT_NE(a, b) << Variant::typeName(a.type()) << " vs " << Variant::typeName(b.type());
        EXPECT_NE(a.type(), b.type());
    }
    // Arrays with equal elements in the same order are equal.
    EXPECT_EQ(Variant(Variant::Array{Variant(1), Variant("x")}),
              Variant(Variant::Array{Variant(1), Variant("x")}));
}

// Each typed accessor called on a value of another kind throws store::Error of kind Usage, and
// nothing is converted: 7.5 is not truncated to 7, and 7 is not read as a string or a Boolean.
TEST(Variant, TypedAccessRefusesOtherKinds) {
    const Variant text("failure text");
    const Variant whole(7);
    const Variant fraction(7.5);
    const struct {
        const char* what;
        std::function<void()> access;
    } refused[] = {
        {"string as packet", [&] { (void)text.asPacket(); }},
        {"string as integer", [&] { (void)text.asInt(); }},
        {"string as number", [&] { (void)text.asDouble(); }},
        {"float as integer", [&] { (void)fraction.asInt(); }},
        {"integer as string", [&] { (void)whole.asString(); }},
        {"integer as Boolean", [&] { (void)whole.asBool(); }},
        {"empty as array", [] { (void)Variant().asArray(); }},
        {"null as string", [] { (void)Variant::null().asString(); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // An access that returns is a failure; an exception other than store::Error is not caught
        // here.
        try {
            r.access();
            ADD_FAILURE() << "accepted";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Usage);
        }
    }
    // An integer reads as a number; the reverse is refused above.
    EXPECT_EQ(whole.asDouble(), 7.0);
    EXPECT_EQ(fraction.asDouble(), 7.5);
}

}  // namespace
}  // namespace cs::test
