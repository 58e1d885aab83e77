/*
 * Renders Listings in the run's output mode. A table is aligned to measured terminal widths. JSON
 * is an array of objects keyed by each column's key. Packet and script modes print the raw packet
 * when a caller supplies one and otherwise fall back to JSON. displayText and jsonValue turn each
 * cell into text or JSON. showRecord prints one row as "heading: value" lines or as a single
 * object, and showDone prints either a sentence or a JSON result.
 */
#include "tools/controlesenha/Output.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Text.h"

namespace cs::cli {
namespace {

struct Tr {
    CS_TOOL_TEXTS(cs::cli::Output)
};

// Decides right-alignment in tables. Booleans, dates and text are not numbers here.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// The columns a text takes on a terminal: one per character a reader sees
// (an accent combined with its letter is one), two for the wide East Asian
// ones a name may hold.
qsizetype displayWidth(const QString& text) {
    // Latin text, as nearly every name is, is one column a character; only
    // combining marks, wide signs and surrogates need the slow walk.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; })) {
        // Every code unit below U+0300 is one column. Combining marks start at U+0300 and
        // surrogates sit far above it, so either one forces the grapheme walk.
        return text.size();
    }
    qsizetype width = 0;
    // Each grapheme adds one or two columns, judged by its first code point. For example, "e" plus
    // U+0301 is one grapheme of width 1, and the Hangul syllable U+AC00 is width 2.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const char32_t first = text.mid(start, end - start).toUcs4().value(0);
        const bool wide =
            (first >= 0x1100 && first <= 0x115F) || (first >= 0x2E80 && first <= 0xA4CF) ||
            (first >= 0xAC00 && first <= 0xD7A3) || (first >= 0xF900 && first <= 0xFAFF) ||
            (first >= 0xFF00 && first <= 0xFF60) || (first >= 0x1F300 && first <= 0x1FAFF) ||
            (first >= 0x20000 && first <= 0x3FFFD);
        width += wide ? 2 : 1;
        start = end;
    }
    return width;
}

QString padded(const QString& text, qsizetype width, bool right) {
    // Text already at or past the width gets no fill and is not cut.
    const QString fill(std::max<qsizetype>(0, width - displayWidth(text)), u' ');
    return right ? fill + text : text + fill;
}

// A row shorter than the columns yields null members through row.value's default. If two columns
// share a key, the later one overwrites the earlier.
QJsonObject objectOf(const QList<Column>& columns, const Row& row) {
    QJsonObject o;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        o.insert(columns.at(i).key, jsonValue(row.value(i)));
    }
    return o;
}

void printTable(QTextStream& out, const Listing& listing) {
    const qsizetype n = listing.columns.size();
    // Works in two passes: measure every cell and heading, then print. Column widths must be known
    // before the first line is printed.
    QList<qsizetype> widths(n, 0);
    // A column is numbers (right-aligned) when it holds one and nothing else.
    QList<bool> numeric(n, true);
    QList<bool> anyNumber(n, false);
    // Each cell's text and width, measured once.
    QStringList texts;
    QList<qsizetype> textWidths;
    // Cell texts are stored row-major, so cell (r, c) sits at r * n + c.
    texts.reserve(listing.rows.size() * n);
    textWidths.reserve(listing.rows.size() * n);
    for (qsizetype c = 0; c < n; ++c) widths[c] = displayWidth(listing.columns.at(c).heading);
    for (const Row& row : listing.rows) {
        for (qsizetype c = 0; c < n; ++c) {
            const QVariant v = row.value(c);
            const bool number = isNumber(v);
            // Null cells do not stop a column from counting as numeric. A column of only nulls is
            // caught by the anyNumber check below and stays left-aligned.
            if (!v.isNull() && !number) numeric[c] = false;
            if (number) anyNumber[c] = true;
            texts << displayText(v);
            textWidths << displayWidth(texts.back());
            widths[c] = std::max(widths[c], textWidths.back());
        }
    }
    for (qsizetype c = 0; c < n; ++c) numeric[c] = numeric[c] && anyNumber[c];
    qsizetype lineWidth = 0;
    // Each column plus its two-space gap, used only to reserve the line buffer.
    for (qsizetype c = 0; c < n; ++c) lineWidth += widths[c] + 2;
    QString line;
    line.reserve(lineWidth + 1);
    // cell(c) gives a cell's text and width; numbers to the right.
    const auto printLine = [&](auto cell, bool heading) {
        line.clear();
        for (qsizetype c = 0; c < n; ++c) {
            if (c > 0) line.append(QLatin1String("  "));
            const auto [text, width] = cell(c);
            const qsizetype fill = std::max<qsizetype>(0, widths[c] - width);
            // Fill goes before the text only for number cells in body rows. Headings and the dash
            // rule are always left-aligned.
            if (numeric[c] && !heading) line.resize(line.size() + fill, u' ');
            line.append(text);
            if (!(numeric[c] && !heading)) line.resize(line.size() + fill, u' ');
        }
        // No trailing blanks: a copied line is what was shown.
        while (line.endsWith(u' ')) line.chop(1);
        out << line << '\n';
    };
    QStringList rules;
    // The rule under the headings is one dash per column of measured width.
    for (qsizetype c = 0; c < n; ++c) rules << QString(widths[c], u'-');
    printLine(
        [&](qsizetype c) {
            const QString& h = listing.columns.at(c).heading;
            return std::pair<const QString&, qsizetype>(h, displayWidth(h));
        },
        true);
    printLine(
        [&](qsizetype c) { return std::pair<const QString&, qsizetype>(rules[c], widths[c]); },
        true);
    for (qsizetype r = 0; r < listing.rows.size(); ++r) {
        printLine(
            [&](qsizetype c) {
                return std::pair<const QString&, qsizetype>(texts[r * n + c],
                                                            textWidths[r * n + c]);
            },
            false);
    }
    // An empty listing still prints the heading and rule lines before this marker.
    if (listing.rows.isEmpty()) out << Tr::tr("(nenhum)") << '\n';
}

}  // namespace

QString displayText(const QVariant& value) {
    // Null shows as "-", and so does an empty string list below.
    if (value.isNull()) return QStringLiteral("-");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? Tr::tr("sim") : Tr::tr("não");
        case QMetaType::QDateTime:
            // The date-time format string is translated, so the layout follows the run's language.
            return value.toDateTime().toLocalTime().toString(Tr::tr("dd/MM/yyyy HH:mm"));
        case QMetaType::QDate:
            return value.toDate().toString(Tr::tr("dd/MM/yyyy"));
        case QMetaType::QStringList:
            return value.toStringList().isEmpty() ? QStringLiteral("-")
                                                  : value.toStringList().join(QStringLiteral(", "));
        default:
            return value.toString();
    }
}

QJsonValue jsonValue(const QVariant& value) {
    if (value.isNull()) return QJsonValue::Null;
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Every integer type is widened to long long before it becomes a JSON number.
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QDateTime: {
            // Fixing the local time to its current offset from UTC makes the ISO text state that
            // offset explicitly.
            const QDateTime t = value.toDateTime().toLocalTime();
            return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
        }
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate);
        case QMetaType::QStringList:
            return QJsonArray::fromStringList(value.toStringList());
        default:
            return value.toString();
    }
}

// The raw packet is printed only in packet or script mode with a non-null packet. Otherwise both
// of those modes and JSON mode print the array of column-keyed objects.
void show(const Context& ctx, const Listing& listing, const Variant::Packet* packet) {
    switch (ctx.output) {
        case OutputMode::Table:
            printTable(ctx.io.out, listing);
            return;
        case OutputMode::Packet:
        case OutputMode::Script:
            if (packet != nullptr) {
                printPacket(ctx.io.out, *packet);
                return;
            }
            break;
        case OutputMode::Json:
            break;
    }
    QJsonArray rows;
    for (const Row& row : listing.rows) rows.append(objectOf(listing.columns, row));
    print(ctx.io.out, rows);
}

// Outside table mode the record is a single JSON object. In a table, every heading gets a colon
// and is padded to the longest heading plus one, so all values start in the same column. Missing
// cells show as "-".
void showRecord(const Context& ctx, const QList<Column>& columns, const Row& row) {
    if (ctx.output != OutputMode::Table) {
        print(ctx.io.out, objectOf(columns, row));
        return;
    }
    qsizetype width = 0;
    for (const Column& c : columns) width = std::max(width, displayWidth(c.heading));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        ctx.io.out << padded(columns.at(i).heading + u':', width + 1, false) << ' '
                   << displayText(row.value(i)) << '\n';
    }
}

// A table run gets the human sentence, and every other mode gets the JSON object.
void showDone(const Context& ctx, const QString& sentence, const QJsonObject& json) {
    if (ctx.output == OutputMode::Table) {
        ctx.io.out << sentence << '\n';
    } else {
        print(ctx.io.out, json);
    }
}

}  // namespace cs::cli
