// Data packets and the record sets they are loaded into.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "store/DataPacket.h"
#include "store/DateTime.h"
#include "store/Error.h"
#include "store/RecordSet.h"
#include "tests/support/QtPrinters.h"

namespace cs::test {
namespace {

using store::DataPacket;
using store::FieldDef;
using store::FieldType;
using store::RecordSet;

// Builds a FieldDef from a Latin-1 name. The size defaults to 0, which the RecordSet test below
// treats as a string field with no width limit.
FieldDef def(const char* name, FieldType type, int size = 0) {
    return {QString::fromLatin1(name), type, size};
}

// A packet with every field type, nulls, 8-bit text and the extremes of each type.
DataPacket sample() {
    // The rows cover these cases. Row 0 fills CDOPERADOR's 12-character width with padding and
    // carries 8-bit text. Row 1 is all nulls. Row 2 has an empty string, negative values, INT32
    // min and a raw three-byte string. Row 3 has INT32 max, 1e300 and a 20-character name filling
    // NMOPERADOR exactly.
    DataPacket p;
    p.fields = {def("CDOPERADOR", FieldType::String, 12), def("DTALTSENHA", FieldType::DateTime),
                def("NRALTSENHREP", FieldType::Float), def("NRFILIAL", FieldType::Integer),
                def("NMOPERADOR", FieldType::String, 20)};
    p.rows = {
        {Variant("ANA         "), Variant(45351.75), Variant(3.0), Variant(1),
         Variant("Concei\xE7\xE3o \x80\x9F")},
        {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()},
        {Variant(""), Variant(-1.25), Variant(-0.1),
         Variant(std::numeric_limits<std::int32_t>::min()),
         Variant(std::string("\x01\x81\xFF", 3))},
        {Variant("X"), Variant(0.0), Variant(1e300),
         Variant(std::numeric_limits<std::int32_t>::max()), Variant("12345678901234567890")},
    };
    return p;
}

// The CBOR map of a valid packet, for building broken ones from.
QCborMap sampleMap() {
    // Decodes the encoder's own output, so every malformed case edits exactly what encode writes
    // and differs from a good packet only by that edit.
    return QCborValue::fromCbor(sample().encode().bytes).toMap();
}

// Serializes a hand-built or hand-edited CBOR value into packet bytes, so it can be fed to
// DataPacket::decode.
Variant::Packet bytesOf(const QCborValue& v) {
    return {v.toCbor()};
}

// Passes only when decode throws a store::Error of kind Packet whose message contains "packet". A
// decode that returns counts as a failure, and any other exception type propagates out of the
// helper.
void expectPacketError(const Variant::Packet& p, const char* what) {
    SCOPED_TRACE(what);
    try {
        (void)DataPacket::decode(p);
        ADD_FAILURE() << "accepted";
    } catch (const store::Error& e) {
        EXPECT_EQ(e.kind(), store::Error::Kind::Packet) << e.what();
        EXPECT_NE(std::string(e.what()).find("packet"), std::string::npos) << e.what();
    }
}

TEST(DataPacket, RoundTripKeepsFieldsRowsAndTypes) {
    const DataPacket p = sample();
    // Equality covers the field definitions, the row count and every cell including its type, so a
    // float coming back as an integer would fail here.
    const DataPacket back = DataPacket::decode(p.encode());
    EXPECT_EQ(back, p);
    // Nulls stay nulls, empty strings stay strings.
    EXPECT_TRUE(back.rows[1][0].isNull());
    // Row 2 column 0 is Variant(""), so it must come back as a string and not collapse into null.
    EXPECT_TRUE(back.rows[2][0].isString());

    // Both edge cases must round trip: fields with no rows, and a packet with neither fields nor
    // rows.
    const DataPacket empty{p.fields, {}};
    EXPECT_EQ(DataPacket::decode(empty.encode()), empty);
    EXPECT_EQ(DataPacket::decode(DataPacket{}.encode()), DataPacket{});
}

TEST(DataPacket, IsSelfDescribingCbor) {
    const QCborMap m = sampleMap();
    EXPECT_EQ(m.value(QStringLiteral("format")).toString(), QStringLiteral("controlesenha.packet"));
    EXPECT_EQ(m.value(QStringLiteral("version")).toInteger(), 1);
    // Field 0 is CDOPERADOR, defined with width 12, so its map must carry name, type as lower-case
    // text, and size 12.
    const QCborMap f = m.value(QStringLiteral("fields")).toArray().at(0).toMap();
    EXPECT_EQ(f.value(QStringLiteral("name")).toString(), QStringLiteral("CDOPERADOR"));
    EXPECT_EQ(f.value(QStringLiteral("type")).toString(), QStringLiteral("string"));
    EXPECT_EQ(f.value(QStringLiteral("size")).toInteger(), 12);
    // Text travels as Unicode, whatever its 8-bit form inside.
    EXPECT_EQ(m.value(QStringLiteral("rows")).toArray().at(0).toArray().at(4).toString(),
              QStringLiteral("Conceição €Ÿ"));
}

TEST(DataPacket, EveryTruncationIsAnError) {
    const QByteArray bytes = sample().encode().bytes;
    // Tries every proper prefix, from zero bytes up to one byte short. n never reaches
    // bytes.size(), so the whole packet is left to the round-trip test.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        expectPacketError({bytes.left(n)}, qPrintable(QStringLiteral("first %1 bytes").arg(n)));
    }
}

TEST(DataPacket, MalformedPacketsAreErrors) {
    const QByteArray good = sample().encode().bytes;
    using Edit = std::function<void(QCborMap&)>;
    // field(i, key, v) overwrites one key of the i-th field map. The CBOR containers are Qt value
    // types, so the edited map and array must be inserted back for the change to reach m.
    const auto field = [](int i, const char* key, const QCborValue& v) -> Edit {
        return [=](QCborMap& m) {
            QCborArray fields = m.value(QStringLiteral("fields")).toArray();
            QCborMap f = fields.at(i).toMap();
            f.insert(QString::fromLatin1(key), v);
            fields[i] = f;
            m.insert(QStringLiteral("fields"), fields);
        };
    };
    // cell(row, col, v) overwrites one cell in the same copy-and-reinsert way.
    const auto cell = [](int row, int col, const QCborValue& v) -> Edit {
        return [=](QCborMap& m) {
            QCborArray rows = m.value(QStringLiteral("rows")).toArray();
            QCborArray r = rows.at(row).toArray();
            r[col] = v;
            rows[row] = r;
            m.insert(QStringLiteral("rows"), rows);
        };
    };
    // set replaces a top-level key and drop removes one, covering wrong values and missing keys.
    const auto set = [](const char* key, const QCborValue& v) -> Edit {
        return [=](QCborMap& m) { m.insert(QString::fromLatin1(key), v); };
    };
    const auto drop = [](const char* key) -> Edit {
        return [=](QCborMap& m) { m.remove(QString::fromLatin1(key)); };
    };
    // The "duplicate field name" case gives field 1 the lower-cased name of field 0, so the
    // decoder must compare names without regard to case. "integer beyond 32 bits" is 2^31, one
    // past INT32 max, and "integer below 32 bits" is one below INT32 min.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"other format", set("format", QStringLiteral("other.packet"))},
        {"no format", drop("format")},
        {"version 2", set("version", 2)},
        {"version as text", set("version", QStringLiteral("1"))},
        {"no version", drop("version")},
        {"no fields", drop("fields")},
        {"rows not an array", set("rows", QStringLiteral("rows"))},
        {"field not a map",
         [](QCborMap& m) {
             // Field 0 becomes a bare string holding its own name instead of a map.
             QCborArray f = m.value(QStringLiteral("fields")).toArray();
             f[0] = QStringLiteral("CDOPERADOR");
             m.insert(QStringLiteral("fields"), f);
         }},
        {"field without a name", field(0, "name", QCborValue())},
        {"empty field name", field(0, "name", QString())},
        {"duplicate field name", field(1, "name", QStringLiteral("cdoperador"))},
        {"unknown field type", field(0, "type", QStringLiteral("blob"))},
        {"negative size", field(0, "size", -1)},
        {"absurd size", field(0, "size", qint64(1) << 40)},
        {"size as text", field(0, "size", QStringLiteral("12"))},
        {"row not an array",
         [](QCborMap& m) {
             QCborArray rows = m.value(QStringLiteral("rows")).toArray();
             // Row 0 becomes an empty map where an array is required.
             rows[0] = QCborMap();
             m.insert(QStringLiteral("rows"), rows);
         }},
        {"row too short",
         [](QCborMap& m) {
             QCborArray rows = m.value(QStringLiteral("rows")).toArray();
             QCborArray r = rows.at(0).toArray();
             // Row 0 is left with 4 cells for 5 fields.
             r.removeLast();
             rows[0] = r;
             m.insert(QStringLiteral("rows"), rows);
         }},
        {"row too long",
         [](QCborMap& m) {
             QCborArray rows = m.value(QStringLiteral("rows")).toArray();
             QCborArray r = rows.at(0).toArray();
             // Row 0 gets a sixth cell for 5 fields.
             r.append(1);
             rows[0] = r;
             m.insert(QStringLiteral("rows"), rows);
         }},
        {"number in a string field", cell(0, 0, 12)},
        {"bytes in a string field", cell(0, 0, QByteArray("ANA"))},
        {"string wider than its field", cell(0, 0, QStringLiteral("ABCDEFGHIJKLM"))},
        {"string without an 8-bit form", cell(0, 4, QStringLiteral("Ana \u4E2D"))},
        {"text in a date-time field", cell(0, 1, QStringLiteral("2024-02-29"))},
        {"infinite date-time", cell(0, 1, std::numeric_limits<double>::infinity())},
        {"date-time beyond the calendar", cell(0, 1, 1e300)},
        {"not-a-number float", cell(0, 2, std::numeric_limits<double>::quiet_NaN())},
        {"Boolean in a float field", cell(0, 2, true)},
        {"fraction in an integer field", cell(0, 3, 1.5)},
        {"integer beyond 32 bits", cell(0, 3, qint64(1) << 31)},
        {"integer below 32 bits", cell(0, 3, -(qint64(1) << 31) - 1)},
        {"undefined in a cell", cell(0, 3, QCborValue())},
    };
    for (const auto& c : cases) {
        // Each case reparses the good bytes, so edits never accumulate from one case to the next.
        QCborMap m = QCborValue::fromCbor(good).toMap();
        c.edit(m);
        expectPacketError(bytesOf(m), c.what);
    }

    // Not a packet at all, or more than one.
    expectPacketError({QByteArray()}, "nothing");
    expectPacketError({QByteArray("{\"fields\":[],\"rows\":[]}")}, "JSON");
    expectPacketError(bytesOf(QCborArray{1, 2}), "an array");
    expectPacketError({good + QByteArray(1, '\0')}, "a trailing byte");
    expectPacketError({good + good}, "two packets");
    expectPacketError({QByteArray::fromHex("bf")}, "an endless map");
    expectPacketError({QByteArray::fromHex("9b00000000ffffffff")}, "a huge array header");
    expectPacketError({QByteArray(1000, '\x81') + QByteArray(1, '\0')}, "deep nesting");
}

// ---- RecordSet ----

TEST(RecordSet, AppendedRowsCutStringsToTheFieldWidth) {
    RecordSet rs;
    // Width 5 and width 1 show the cut at two sizes, and FREE with size 0 shows that no cut
    // happens.
    rs.createDataSet({def("CODE", FieldType::String, 5), def("FLAG", FieldType::String, 1),
                      def("FREE", FieldType::String, 0), def("WHEN", FieldType::DateTime),
                      def("N", FieldType::Integer)});
    // Each case pairs a value with what CODE must hold after post. FLAG must hold that result's
    // first character.
    const struct {
        Variant value;
        const char* stored;
    } cases[] = {
        {Variant("ABCDEFGH"), "ABCDE"},
        {Variant("ABCDE"), "ABCDE"},
        {Variant("AB"), "AB"},
        {Variant(""), ""},
        {Variant(123456), "12345"},  // through its text form
        {Variant(std::string("\xE7\xE3\x80\x9F\xFFxyz")), "\xE7\xE3\x80\x9F\xFF"},
    };
    for (const auto& c : cases) {
        // Each cycle is append, setField, then post. The tests show the posted row stays current,
        // so asString reads the row just written.
        rs.append();
        rs.setField(u"CODE", c.value);
        rs.setField(u"FLAG", c.value);
        rs.setField(u"FREE", Variant(std::string(300, 'x')));
        rs.post();
        EXPECT_EQ(rs.asString(u"CODE"), c.stored);
        // For the empty case, substr(0, 1) of "" is still "", so FLAG is expected empty.
        EXPECT_EQ(rs.asString(u"FLAG"), std::string(c.stored).substr(0, 1));
        EXPECT_EQ(rs.asString(u"FREE").size(), 300u) << "size 0 has no limit";
    }
    // Every cycle adds exactly one record.
    EXPECT_EQ(rs.recordCount(), static_cast<int>(std::size(cases)));
}

TEST(RecordSet, FieldsKeepTheirTypes) {
    RecordSet rs;
    rs.createDataSet({def("WHEN", FieldType::DateTime), def("N", FieldType::Integer),
                      def("F", FieldType::Float), def("S", FieldType::String, 10)});
    rs.append();
    // Text is parsed into a day count; 45351.75 is the count the DateTime tests give for this
    // text.
    rs.setField(u"WHEN", Variant("2024-02-29 18:00:00"));  // store text is read
    rs.setField(u"n", Variant(7));                         // names ignore case
    // An integer set into a Float field is stored as a float, 2.0.
    rs.setField(u"F", Variant(2));
    rs.post();
    EXPECT_EQ(rs.field(u"WHEN"), Variant(45351.75));
    EXPECT_EQ(rs.asString(u"WHEN"), "2024-02-29 18:00:00");
    EXPECT_EQ(rs.field(u"N"), Variant(7));
    EXPECT_EQ(rs.field(u"F"), Variant(2.0));
    EXPECT_TRUE(rs.field(u"S").isNull()) << "a field not set stays null";
    // A null field reads through asString as empty text, while field() returns the null itself.
    EXPECT_EQ(rs.asString(u"S"), "");

    rs.append();
    rs.setField(u"WHEN", Variant(""));  // an empty text date is no date
    rs.post();
    EXPECT_TRUE(rs.field(u"WHEN").isNull());
}

TEST(RecordSet, PacketRoundTripAndFileRoundTrip) {
    RecordSet rs;
    // setData takes an encoded packet. The packet comes back equal through packet(), and the first
    // row becomes current.
    rs.setData(Variant(sample().encode()));
    EXPECT_EQ(rs.packet(), sample());
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.asString(u"CDOPERADOR"), "ANA         ") << "the first row is current";
    // Row 1 is all nulls, so its code reads as "".
    rs.next();
    EXPECT_EQ(rs.asString(u"CDOPERADOR"), "");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PARAMETROSQEL.CDS"));
    // Saving and then loading into a fresh set must give back the same packet.
    rs.saveToFile(path);
    RecordSet again;
    again.loadFromFile(path);
    EXPECT_EQ(again.packet(), sample());
    // A set that never received data reports the encoding of an empty packet as its data.
    EXPECT_EQ(RecordSet().data(), Variant(DataPacket{}.encode()));
}

TEST(RecordSet, MisuseAndBadInputAreErrorsOfTheirKind) {
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.cds"));
    {
        // Writes plain text so that loading it reaches the packet decoder and fails there.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a packet");
    }
    using Kind = store::Error::Kind;
    // Bad input, including a missing file, is kind Packet. Misuse of the set (unknown field,
    // editing with no append, append after close) is kind RecordSet.
    const struct {
        const char* what;
        Kind kind;
        std::function<void(RecordSet&)> action;
    } cases[] = {
        {"a failure text loaded as a packet", Kind::Packet,
         [](RecordSet& rs) { rs.setData(Variant("ORA-12541: TNS:no listener")); }},
        {"an empty variant loaded", Kind::Packet, [](RecordSet& rs) { rs.setData(Variant()); }},
        {"a missing file", Kind::Packet,
         [&](RecordSet& rs) { rs.loadFromFile(dir.filePath(QStringLiteral("none.cds"))); }},
        {"a file that is no packet", Kind::Packet,
         [&](RecordSet& rs) { rs.loadFromFile(garbage); }},
        {"an unknown field", Kind::RecordSet, [](RecordSet& rs) { (void)rs.field(u"NOPE"); }},
        {"setField before append", Kind::RecordSet,
         [](RecordSet& rs) { rs.setField(u"CDOPERADOR", Variant("X")); }},
        {"post before append", Kind::RecordSet, [](RecordSet& rs) { rs.post(); }},
        {"append on a closed set", Kind::RecordSet,
         [](RecordSet& rs) {
             rs.close();
             rs.append();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own set loaded with the sample, so an earlier action cannot influence
        // a later case.
        RecordSet rs;
        rs.setData(Variant(sample().encode()));
        try {
            c.action(rs);
            ADD_FAILURE() << "accepted";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
    }
    // A failed load leaves what the set held.
    RecordSet kept;
    kept.setData(Variant(sample().encode()));
    // Any store::Error passes here; the point is the next check, that the sample survives the
    // failed load.
    EXPECT_THROW(kept.loadFromFile(garbage), store::Error);
    EXPECT_EQ(kept.packet(), sample());
}

// A packet is decoded when the set is first read: a malformed one is
// refused then, at every read, and a good one given later is read at once.
TEST(RecordSet, PacketIsDecodedWhenFirstRead) {
    RecordSet rs;
    QByteArray broken = sample().encode().bytes;
    // Dropping the last 3 bytes gives a truncated encoding, which the truncation test shows is
    // always refused. Yet setData must still accept it, because decoding waits for the first read.
    broken.chop(3);
    EXPECT_NO_THROW(rs.setData(Variant(Variant::Packet{broken})));
    // Two reads in a row: the second must throw again instead of finding a half-loaded set.
    for (int i = 0; i < 2; ++i) {
        try {
            (void)rs.recordCount();
            ADD_FAILURE() << "read";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.kind(), store::Error::Kind::Packet) << e.what();
        }
    }
    EXPECT_THROW((void)rs.asString(u"CDOPERADOR"), store::Error);
    // A good packet given after a refused one replaces it and is read normally.
    rs.setData(Variant(sample().encode()));
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.packet(), sample());
}

TEST(RecordSet, EmptySetReadsAsEmptyText) {
    RecordSet rs;
    rs.createDataSet({def("NMOPERADOR", FieldType::String, 20)});
    // With no rows the set is both empty and at eof.
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_TRUE(rs.eof());
    // asString tolerates having no current row and returns "", whereas field() throws.
    EXPECT_EQ(rs.asString(u"NMOPERADOR"), "");
    EXPECT_THROW((void)rs.field(u"NMOPERADOR"), store::Error);
}

}  // namespace
}  // namespace cs::test
