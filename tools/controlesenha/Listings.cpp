/*
 * Decodes a store packet into a Listing of chosen columns. Each column finds its field by name,
 * and each cell is first normalised by valueOf, then passed through the column's optional convert.
 * The other helpers turn stored codes into display values: S/N flags, password states and event
 * kinds.
 */
#include "tools/controlesenha/Listings.h"

#include <cmath>

#include "store/Cp1252.h"
#include "store/DataPacket.h"
#include "store/DateTime.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Text.h"

namespace cs::cli {
namespace {

struct Tr {
    CS_TOOL_TEXTS(cs::cli::Tool)
};

// A DateTime field is read as a double before the variant's own type is checked. A string that is
// empty after trimming becomes a null QVariant, just like null and empty variants.
QVariant valueOf(const Variant& v, store::FieldType type) {
    if (v.isNull() || v.isEmpty()) return {};
    if (type == store::FieldType::DateTime) return datetime::toQDateTime(v.asDouble());
    switch (v.type()) {
        case Variant::Type::String: {
            const QString text = cp1252::toUnicode(v.asString()).trimmed();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case Variant::Type::Integer:
            return QVariant::fromValue(static_cast<qint64>(v.asInt()));
        case Variant::Type::Float: {
            const double d = v.asDouble();
            // Whole, finite floats under 1e15 become integers, so 42.0 lists as 42 and can
            // right-align as a number. 42.5, NaN, infinities and 1e15 or more stay doubles.
            if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15) {
                return QVariant::fromValue(static_cast<qint64>(d));
            }
            return d;
        }
        case Variant::Type::Boolean:
            return v.asBool();
        case Variant::Type::Empty:
        case Variant::Type::Null:
        case Variant::Type::Array:
        case Variant::Type::Packet:
            break;
    }
    // Arrays and nested packets have no listing value and show as null.
    return {};
}

}  // namespace

// Field names match without regard to case. The search does not stop at the first match, so with
// duplicate names the last field wins. A column whose field is absent keeps index -1: every one of
// its cells is null, but it still goes through convert.
Listing packetListing(const Variant::Packet& packet, const QList<FieldColumn>& columns) {
    const store::DataPacket p = store::DataPacket::decode(packet);
    Listing listing;
    QList<qsizetype> at;
    for (const FieldColumn& c : columns) {
        listing.columns << c.column;
        qsizetype found = -1;
        for (std::size_t i = 0; i < p.fields.size(); ++i) {
            if (p.fields[i].name.compare(c.field, Qt::CaseInsensitive) == 0) {
                found = static_cast<qsizetype>(i);
            }
        }
        at << found;
    }
    // Rows keep the packet's order, and each row has exactly one cell per requested column.
    for (const auto& values : p.rows) {
        Row row;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QVariant v;
            if (at[i] >= 0) {
                const auto f = static_cast<std::size_t>(at[i]);
                v = valueOf(values[f], p.fields[f].type);
            }
            row << (columns[i].convert ? columns[i].convert(v) : v);
        }
        listing.rows << row;
    }
    return listing;
}

// "s" and "n" also match, because the text is upper-cased first. Any other text is returned
// unchanged.
QVariant flagValue(const QVariant& flag) {
    if (flag.isNull()) return {};
    const QString f = flag.toString().toUpper();
    if (f == QLatin1String("S")) return true;
    if (f == QLatin1String("N")) return false;
    return flag;
}

QVariant stateWord(const Context& ctx, const QVariant& state) {
    // Only table output is translated. JSON and script output keep the stable English word. A word
    // not in the list passes through as it is.
    if (ctx.output != OutputMode::Table || state.isNull()) return state;
    const QString s = state.toString();
    if (s == QLatin1String("blocked")) return Tr::tr("bloqueada");
    if (s == QLatin1String("must-change")) return Tr::tr("troca obrigatória");
    if (s == QLatin1String("expired")) return Tr::tr("vencida");
    if (s == QLatin1String("expiring")) return Tr::tr("vencendo");
    if (s == QLatin1String("valid")) return Tr::tr("válida");
    return state;
}

QVariant eventWord(const Context& ctx, const QVariant& kind) {
    // Same rule as stateWord: translate only for a table, and leave unknown kinds as they are.
    if (ctx.output != OutputMode::Table || kind.isNull()) return kind;
    const QString k = kind.toString();
    if (k == QLatin1String("changed")) return Tr::tr("troca");
    if (k == QLatin1String("refused")) return Tr::tr("senha recusada");
    if (k == QLatin1String("wrong-password")) return Tr::tr("senha errada");
    if (k == QLatin1String("warned")) return Tr::tr("aviso");
    if (k == QLatin1String("blocked")) return Tr::tr("bloqueio");
    if (k == QLatin1String("reset")) return Tr::tr("redefinição");
    if (k == QLatin1String("unblocked")) return Tr::tr("desbloqueio");
    if (k == QLatin1String("policy-changed")) return Tr::tr("política mudada");
    if (k == QLatin1String("idle-closed")) return Tr::tr("fechado sem uso");
    return kind;
}

}  // namespace cs::cli
