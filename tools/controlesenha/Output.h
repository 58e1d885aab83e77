#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include "store/Variant.h"

// How a command's results reach people and scripts. At a terminal: tables
// with plain headings in the run's language, dates in local time. For a
// script: JSON with stable English keys (--json), or the data packet the
// command has always printed (--packet). Through a pipe without either,
// what the command printed before the tables came, so that the scripts of
// today keep working: its packet if it has one, else the named-key JSON.
namespace cs::cli {

struct Context;

enum class OutputMode { Table, Json, Packet, Script };

struct Column {
    QString key;      // the JSON name: English, stable
    QString heading;  // what people read, in the run's language
};

// One value per column: QString, int or qint64, bool, QDateTime (local),
// QDate, QStringList (a list: joined for people, an array for scripts), or a
// null QVariant for none.
using Row = QList<QVariant>;

struct Listing {
    QList<Column> columns;
    QList<Row> rows;
};

// A list: a table at a terminal, a JSON array of objects for scripts, the
// packet under --packet or through a pipe when the command has one.
void show(const Context& ctx, const Listing& listing, const Variant::Packet* packet = nullptr);
// One record: "Heading: value" lines at a terminal, one JSON object otherwise.
void showRecord(const Context& ctx, const QList<Column>& columns, const Row& row);
// A command's result: its sentence at a terminal, its JSON object otherwise.
void showDone(const Context& ctx, const QString& sentence, const QJsonObject& json);

// A value as people read it at a terminal, in the run's language.
[[nodiscard]] QString displayText(const QVariant& value);
// A value as scripts read it: date-times in ISO 8601 with their offset.
[[nodiscard]] QJsonValue jsonValue(const QVariant& value);

}  // namespace cs::cli
