#include "Statement.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <limits>

#include "Cp1252.h"
#include "DateTime.h"
#include "Error.h"

namespace cs::store {
namespace {

QString joinLines(std::initializer_list<const char*> lines) {
    QStringList parts;
    for (const char* l : lines) parts << QString::fromLatin1(l);
    return parts.join(QStringLiteral("\r\n"));
}

FieldType inferType(const QSqlField& f) {
    switch (f.metaType().id()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return FieldType::DateTime;
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldType::Float;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return FieldType::Integer;
        default:
            return FieldType::String;
    }
}

}  // namespace

// ---- Statement ----

Statement::Statement(Connection& connection, QString name, std::initializer_list<const char*> lines,
                     std::vector<ParamDef> params, int timeoutSeconds)
    : connection_(connection),
      name_(std::move(name)),
      sql_(joinLines(lines)),
      params_(std::move(params)),
      values_(params_.size(), Variant::null()),
      timeoutSeconds_(timeoutSeconds) {
    connection_.attach(this);
}

Statement::~Statement() {
    connection_.detach(this);
}

std::size_t Statement::indexOf(QStringView name) const {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (name.compare(params_[i].name, Qt::CaseInsensitive) == 0) return i;
    }
    throw Error(Error::Kind::Usage,
                QStringLiteral("%1 has no parameter %2").arg(name_, name.toString()), {}, name_);
}

void Statement::setParam(QStringView name, const Variant& value) {
    const std::size_t i = indexOf(name);
    const bool ok = value.isNull() || value.isEmpty() ||
                    (params_[i].type == ParamType::String && value.isString()) ||
                    (params_[i].type == ParamType::DateTime && value.isNumber());
    if (!ok) {
        throw Error(
            Error::Kind::Usage,
            QStringLiteral("parameter %1 of %2 cannot take %3")
                .arg(params_[i].name, name_, QLatin1String(Variant::typeName(value.type()))),
            {}, name_);
    }
    values_[i] = value.isEmpty() ? Variant::null() : value;
}

const Variant& Statement::param(QStringView name) const {
    return values_[indexOf(name)];
}

void Statement::dropPrepared() noexcept {
    prepared_.reset();
}

QSqlQuery& Statement::ready() {
    connection_.releaseCursor();
    connection_.useTimeout(timeoutSeconds_);
    if (!prepared_ || generation_ != connection_.generation()) {
        prepared_.emplace(connection_.database());
        // SQLite steps its cursor row by row. Qt's PostgreSQL driver streams
        // forward-only results in single-row mode, which leaves the session
        // busy and hides its transaction state; it gets whole results.
        prepared_->setForwardOnly(connection_.backend() == Backend::Sqlite);
        if (!prepared_->prepare(sql_)) {
            const Error e = connection_.error(prepared_->lastError(), name_);
            prepared_.reset();
            throw e;
        }
        generation_ = connection_.generation();
    }
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Variant& v = values_[i];
        QVariant bound;
        if (v.isNull()) {
            bound = QVariant(QMetaType::fromType<QString>());
        } else if (params_[i].type == ParamType::DateTime) {
            bound = datetime::toStoreText(v.asDouble());
        } else {
            bound = cp1252::toUnicode(v.asString());
        }
        prepared_->bindValue(QLatin1Char(':') + params_[i].name, bound);
    }
    return *prepared_;
}

// ---- Query ----

Query::Query(Connection& connection, QString name, std::initializer_list<const char*> lines,
             std::vector<ParamDef> params, std::vector<QueryField> fields, int timeoutSeconds)
    : Statement(connection, std::move(name), lines, std::move(params), timeoutSeconds),
      declared_(std::move(fields)) {}

Query::~Query() {
    close();
}

void Query::open() {
    close();
    QSqlQuery& q = ready();
    if (!q.exec()) {
        const Error e = connection().error(q.lastError(), name());
        q.finish();
        throw e;
    }
    active_ = true;
    cursor_ = &q;
    connection().claimCursor(this);
    if (describedGeneration_ != connection().generation()) describeColumns();
    takeRow();
}

void Query::close() noexcept {
    releaseCursor();
    connection().dropCursor(this);
    active_ = false;
    eof_ = true;
    row_.clear();
}

void Query::next() {
    if (eof()) return;
    if (cursor_ == nullptr) {
        throw Error(
            Error::Kind::Usage,
            QStringLiteral("%1 was interrupted by another statement; open it again").arg(name()),
            {}, name());
    }
    takeRow();
}

void Query::takeRow() {
    if (cursor_->next()) {
        eof_ = false;
        const int n = cursor_->record().count();
        row_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) row_[static_cast<std::size_t>(i)] = cursor_->value(i);
        return;
    }
    const QSqlError err = cursor_->lastError();
    eof_ = true;
    row_.clear();
    releaseCursor();
    connection().dropCursor(this);
    if (err.isValid()) throw connection().error(err, name());
}

void Query::dropPrepared() noexcept {
    releaseCursor();
    Statement::dropPrepared();
}

void Query::releaseCursor() noexcept {
    if (cursor_ != nullptr) {
        cursor_->finish();
        cursor_ = nullptr;
    }
}

void Query::describeColumns() {
    const QSqlRecord rec = cursor_->record();
    columns_.clear();
    if (declared_.empty()) {
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            columns_.push_back({{f.name().toUpper(), inferType(f), 0}, i});
        }
    } else {
        for (const QueryField& d : declared_) {
            const int i = d.calculated ? -1 : rec.indexOf(d.def.name);
            if (!d.calculated && i < 0) {
                throw Error(Error::Kind::Statement,
                            QStringLiteral("%1 returned no column %2").arg(name(), d.def.name), {},
                            name());
            }
            columns_.push_back({d.def, i});
        }
    }
    describedGeneration_ = connection().generation();
}

const Query::Column& Query::column(QStringView columnName) const {
    if (!active_) {
        throw Error(Error::Kind::Usage, QStringLiteral("%1 is not open").arg(name()), {}, name());
    }
    for (const Column& c : columns_) {
        if (columnName.compare(c.def.name, Qt::CaseInsensitive) == 0) return c;
    }
    throw Error(Error::Kind::Statement,
                QStringLiteral("%1 has no column %2").arg(name(), columnName.toString()), {},
                name());
}

Variant Query::convert(const Column& c) const {
    if (c.index < 0 || eof_) return Variant::null();
    const QVariant& v = row_[static_cast<std::size_t>(c.index)];
    if (v.isNull()) return Variant::null();
    switch (c.def.type) {
        case FieldType::String: {
            std::string s;
            try {
                s = cp1252::fromUnicode(v.toString());
            } catch (const Error& e) {
                throw Error(
                    Error::Kind::Encoding,
                    QStringLiteral("%1, column %2: %3").arg(name(), c.def.name, e.message()), {},
                    name());
            }
            if (c.def.size > 0 && s.size() > static_cast<std::size_t>(c.def.size)) {
                s.resize(static_cast<std::size_t>(c.def.size));
            }
            return Variant(std::move(s));
        }
        case FieldType::DateTime:
            if (v.metaType().id() == QMetaType::QDateTime) {
                return Variant(datetime::fromQDateTime(v.toDateTime()));
            }
            if (v.metaType().id() == QMetaType::QDate) {
                return Variant(datetime::fromQDateTime(v.toDate().startOfDay()));
            }
            return Variant(datetime::fromStoreText(v.toString()));
        case FieldType::Float:
            return Variant(v.toDouble());
        case FieldType::Integer: {
            const qlonglong i = v.toLongLong();
            if (i < std::numeric_limits<std::int32_t>::min() ||
                i > std::numeric_limits<std::int32_t>::max()) {
                throw Error(Error::Kind::Statement,
                            QStringLiteral("%1, column %2: value out of the 32-bit range")
                                .arg(name(), c.def.name),
                            {}, name());
            }
            return Variant(static_cast<std::int32_t>(i));
        }
    }
    return Variant::null();
}

Variant Query::field(QStringView columnName) const {
    return convert(column(columnName));
}

std::string Query::fieldText(QStringView columnName) const {
    const Column& c = column(columnName);
    const Variant v = convert(c);
    if (v.isNull()) return {};
    if (c.def.type == FieldType::DateTime)
        return datetime::toSecondsText(v.asDouble()).toStdString();
    return v.toText();
}

std::vector<FieldDef> Query::fieldDefs() const {
    std::vector<FieldDef> out;
    out.reserve(columns_.size());
    for (const Column& c : columns_) out.push_back(c.def);
    return out;
}

// ---- Command ----

Command::Command(Connection& connection, QString name, std::initializer_list<const char*> lines,
                 std::vector<ParamDef> params, int timeoutSeconds)
    : Statement(connection, std::move(name), lines, std::move(params), timeoutSeconds) {}

void Command::execute() {
    QSqlQuery& q = ready();
    const bool ok = q.exec();
    const QSqlError err = q.lastError();
    q.finish();
    if (!ok) throw connection().error(err, name());
}

// ---- Provider ----

DataPacket Provider::packet() {
    DataPacket p;
    p.fields = query_.fieldDefs();
    while (!query_.eof()) {
        std::vector<Variant> row;
        row.reserve(p.fields.size());
        for (const FieldDef& f : p.fields) row.push_back(query_.field(f.name));
        p.rows.push_back(std::move(row));
        query_.next();
    }
    return p;
}

}  // namespace cs::store
