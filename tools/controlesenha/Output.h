#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include "store/Variant.h"
#include "tools/controlesenha/Commands.h"

// How a command shows its result: a table or "Heading: value" lines for
// people, JSON with named keys for scripts.
namespace cs::cli {

struct Column {
    QString key;      // stable English JSON name
    QString heading;  // for people, translated
};
using Row = QList<QVariant>;
struct Listing {
    QList<Column> columns;
    QList<Row> rows;
};

void show(const Context& ctx, const Listing& listing, const Variant::Packet* packet = nullptr);
void showRecord(const Context& ctx, const QList<Column>& columns, const Row& row);
void showDone(const Context& ctx, const QString& sentence, const QJsonObject& json);

}  // namespace cs::cli
