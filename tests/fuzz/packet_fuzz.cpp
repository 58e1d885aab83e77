// Fuzz target for the data-packet loader: any bytes either load as a packet
// that survives its own round trip, or raise the packet error when first
// read; nothing else may happen (no crash, no other exception, no read past
// the input).
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "store/DataPacket.h"
#include "store/Error.h"
#include "store/RecordSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using cs::store::DataPacket;
    using cs::store::Error;
    // A copy, so that a read past the end is a read past an allocation.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    cs::store::RecordSet rs;
    try {
        // A packet is decoded when it is first read.
        rs.setData(cs::Variant(cs::Variant::Packet{bytes}));
        (void)rs.fields();
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::Packet) std::abort();
        return 0;
    }
    // Loaded: every value reads, and the packet comes back as it went.
    for (rs.first(); !rs.eof(); rs.next()) {
        for (const auto& f : rs.fields()) (void)rs.asString(f.name);
    }
    const cs::Variant again = rs.data();
    if (DataPacket::decode(again.asPacket()) != rs.packet()) std::abort();
    return 0;
}
