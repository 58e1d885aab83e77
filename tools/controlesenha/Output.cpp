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
        return text.size();
    }
    qsizetype width = 0;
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
    const QString fill(std::max<qsizetype>(0, width - displayWidth(text)), u' ');
    return right ? fill + text : text + fill;
}

QJsonObject objectOf(const QList<Column>& columns, const Row& row) {
    QJsonObject o;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        o.insert(columns.at(i).key, jsonValue(row.value(i)));
    }
    return o;
}

void printTable(QTextStream& out, const Listing& listing) {
    const qsizetype n = listing.columns.size();
    QList<qsizetype> widths(n, 0);
    // A column is numbers (right-aligned) when it holds one and nothing else.
    QList<bool> numeric(n, true);
    QList<bool> anyNumber(n, false);
    QList<QStringList> texts;
    texts.reserve(listing.rows.size());
    for (qsizetype c = 0; c < n; ++c) widths[c] = displayWidth(listing.columns.at(c).heading);
    for (const Row& row : listing.rows) {
        QStringList line;
        for (qsizetype c = 0; c < n; ++c) {
            const QVariant v = row.value(c);
            if (!v.isNull() && !isNumber(v)) numeric[c] = false;
            if (isNumber(v)) anyNumber[c] = true;
            line << displayText(v);
            widths[c] = std::max(widths[c], displayWidth(line.back()));
        }
        texts << line;
    }
    for (qsizetype c = 0; c < n; ++c) numeric[c] = numeric[c] && anyNumber[c];
    const auto printLine = [&](const QStringList& cells, bool heading) {
        QString line;
        for (qsizetype c = 0; c < n; ++c) {
            if (c > 0) line += QStringLiteral("  ");
            line += padded(cells.value(c), widths[c], numeric[c] && !heading);
        }
        // No trailing blanks: a copied line is what was shown.
        while (line.endsWith(u' ')) line.chop(1);
        out << line << '\n';
    };
    QStringList headings;
    QStringList rules;
    for (qsizetype c = 0; c < n; ++c) {
        headings << listing.columns.at(c).heading;
        rules << QString(widths[c], u'-');
    }
    printLine(headings, true);
    printLine(rules, true);
    for (const QStringList& line : texts) printLine(line, false);
    if (listing.rows.isEmpty()) out << Tr::tr("(nenhum)") << '\n';
}

}  // namespace

QString displayText(const QVariant& value) {
    if (value.isNull()) return QStringLiteral("-");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? Tr::tr("sim") : Tr::tr("não");
        case QMetaType::QDateTime:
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
            return value.toLongLong();
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QDateTime: {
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

void showDone(const Context& ctx, const QString& sentence, const QJsonObject& json) {
    if (ctx.output == OutputMode::Table) {
        ctx.io.out << sentence << '\n';
    } else {
        print(ctx.io.out, json);
    }
}

}  // namespace cs::cli
