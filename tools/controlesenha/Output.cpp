#include "tools/controlesenha/Output.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

namespace cs::cli {
namespace {

QJsonValue jsonOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QJsonValue(QJsonValue::Null);
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toLongLong();
        case QMetaType::QDateTime:
            return v.toDateTime().toString(Qt::ISODate);
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        default:
            return v.toString();
    }
}

QString textOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return v.toString();
}

QJsonObject objectOf(const QList<Column>& columns, const Row& row) {
    QJsonObject o;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        o.insert(columns.at(i).key, jsonOf(i < row.size() ? row.at(i) : QVariant()));
    }
    return o;
}

}  // namespace

void show(const Context& ctx, const Listing& listing, const Variant::Packet* packet) {
    if (packet != nullptr && ctx.output != OutputMode::Table && ctx.output != OutputMode::Json) {
        printPacket(ctx.io.out, *packet);
        return;
    }
    if (ctx.output != OutputMode::Table) {
        QJsonArray all;
        for (const Row& r : listing.rows) all.append(objectOf(listing.columns, r));
        print(ctx.io.out, all);
        return;
    }
    QList<qsizetype> widths;
    for (const Column& c : listing.columns) widths << c.heading.size();
    for (const Row& r : listing.rows) {
        for (qsizetype i = 0; i < r.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], textOf(r.at(i)).size());
        }
    }
    const auto line = [&](const QStringList& cells) {
        QString l;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            l += cells.at(i).leftJustified(widths.at(i)) + QStringLiteral("  ");
        }
        ctx.io.out << l.trimmed() << '\n';
    };
    QStringList headings;
    for (const Column& c : listing.columns) headings << c.heading;
    line(headings);
    for (const Row& r : listing.rows) {
        QStringList cells;
        for (qsizetype i = 0; i < listing.columns.size(); ++i) {
            cells << (i < r.size() ? textOf(r.at(i)) : QString());
        }
        line(cells);
    }
}

void showRecord(const Context& ctx, const QList<Column>& columns, const Row& row) {
    if (ctx.output != OutputMode::Table) {
        print(ctx.io.out, objectOf(columns, row));
        return;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        ctx.io.out << columns.at(i).heading << ": "
                   << textOf(i < row.size() ? row.at(i) : QVariant()) << '\n';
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
