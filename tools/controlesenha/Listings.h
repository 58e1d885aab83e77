#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "store/Variant.h"
#include "tools/controlesenha/Output.h"

// The store's packets as listings for people and named JSON: each field the
// tool shows has a stable key and a heading; a field not named is never
// shown (the stored encodings and digests among them).
namespace cs::cli {

struct Context;

struct FieldColumn {
    QString field;  // the packet's field name
    Column column;
    // The value for the listing from the packet's (texts already Unicode,
    // date-times local, numbers whole where they are); none: as it is.
    std::function<QVariant(const QVariant&)> convert = {};
};

[[nodiscard]] Listing packetListing(const Variant::Packet& packet,
                                    const QList<FieldColumn>& columns);

// A state of a password ("blocked", "valid"...) or an event's kind
// ("changed", "reset"...): the stable word for scripts, the run's language's
// at a terminal.
[[nodiscard]] QVariant stateWord(const Context& ctx, const QVariant& state);
[[nodiscard]] QVariant eventWord(const Context& ctx, const QVariant& kind);
// A flag "S"/"N" as yes or no.
[[nodiscard]] QVariant flagValue(const QVariant& flag);

}  // namespace cs::cli
