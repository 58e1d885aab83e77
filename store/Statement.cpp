#include "store/Statement.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/Error.h"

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
    dropPrepared();
    connection_.detach(this);
}

std::size_t Statement::indexOf(QStringView name) const {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (sameName(name, params_[i].name)) return i;
    }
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
    if (native_ != nullptr) {
        sqlite3_finalize(native_);
        native_ = nullptr;
    }
}

void Statement::prepare() {
    dropPrepared();
    if (sqlite3* h = connection_.sqliteHandle()) {
        const QByteArray utf8 = sql_.toUtf8();
        if (sqlite3_prepare_v3(h, utf8.constData(), static_cast<int>(utf8.size()),
                               SQLITE_PREPARE_PERSISTENT, &native_, nullptr) != SQLITE_OK) {
            const Error e = connection_.sqliteError(name_);
            sqlite3_finalize(native_);
            native_ = nullptr;
            throw e;
        }
        nativeIndex_.clear();
        for (const ParamDef& p : params_) {
            const QByteArray marker = (QLatin1Char(':') + p.name).toUtf8();
            nativeIndex_.push_back(sqlite3_bind_parameter_index(native_, marker.constData()));
        }
    } else {
        prepared_.emplace(connection_.database());
        // Qt's PostgreSQL driver streams forward-only results in single-row
        // mode, which leaves the session busy and hides its transaction
        // state; it gets whole results.
        prepared_->setForwardOnly(false);
        if (!prepared_->prepare(sql_)) {
            const Error e = connection_.error(prepared_->lastError(), name_);
            prepared_.reset();
            throw e;
        }
    }
    generation_ = connection_.generation();
}

void Statement::ready() {
    connection_.releaseCursor();
    connection_.useTimeout(timeoutSeconds_);
    if ((!prepared_ && native_ == nullptr) || generation_ != connection_.generation()) prepare();
    native_ != nullptr ? bindNative() : bindQt();
}

void Statement::bindNative() {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const int at = nativeIndex_[i];
        if (at == 0) continue;  // named but not used by the text
        const Variant& v = values_[i];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(native_, at);
        } else if (params_[i].type == ParamType::DateTime) {
            const std::string text = datetime::toStoreText(v.asDouble()).toStdString();
            rc = sqlite3_bind_text(native_, at, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        } else {
            const std::string& bytes = v.asString();
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char ch) {
                return static_cast<unsigned char>(ch) < 0x80;
            });
            const std::string text = ascii ? std::string() : cp1252::toUtf8(bytes);
            const std::string& utf8 = ascii ? bytes : text;
            rc = sqlite3_bind_text(native_, at, utf8.data(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) throw connection_.sqliteError(name_);
    }
}

void Statement::bindQt() {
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
    ready();
    if (QSqlQuery* q = qt()) {
        if (!q->exec()) {
            const Error e = connection().error(q->lastError(), name());
            q->finish();
            throw e;
        }
    }
    active_ = true;
    cursorOpen_ = true;
    connection().claimCursor(this);
    if (describedGeneration_ != connection().generation()) {
        try {
            describeColumns();
        } catch (...) {
            close();
            throw;
        }
    }
    takeRow();
}

void Query::close() noexcept {
    releaseCursor();
    connection().dropCursor(this);
    active_ = false;
    eof_ = true;
    row_.clear();  // the cells keep their room for the next result
}

void Query::next() {
    if (eof()) return;
    if (!cursorOpen_) {
        throw Error(
            Error::Kind::Usage,
            QStringLiteral("%1 was interrupted by another statement; open it again").arg(name()),
            {}, name());
    }
    takeRow();
}

// Moves the store's cursor one row on; false at the end, throws on a failure.
bool Query::step() {
    if (sqlite3_stmt* s = native()) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw connection().sqliteError(name());
    }
    QSqlQuery* q = qt();
    if (q->next()) return true;
    if (q->lastError().isValid()) throw connection().error(q->lastError(), name());
    return false;
}

void Query::takeRow() {
    bool more = false;
    try {
        more = step();
    } catch (...) {
        eof_ = true;
        row_.clear();
        releaseCursor();
        connection().dropCursor(this);
        throw;
    }
    if (!more) {
        eof_ = true;
        row_.clear();
        releaseCursor();
        connection().dropCursor(this);
        return;
    }
    eof_ = false;
    nativeRow_ = native() != nullptr;
    if (sqlite3_stmt* s = native()) {
        const int n = sqlite3_column_count(s);
        cells_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Cell& c = cells_[static_cast<std::size_t>(i)];
            if (!used_[static_cast<std::size_t>(i)]) {  // a column no field reads
                c.type = SQLITE_NULL;
                continue;
            }
            c.type = sqlite3_column_type(s, i);
            c.integer = c.type == SQLITE_INTEGER ? sqlite3_column_int64(s, i) : 0;
            if (c.type == SQLITE_NULL) {
                c.text.clear();
            } else {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                c.text.assign(p != nullptr ? p : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            }
        }
        return;
    }
    QSqlQuery* q = qt();
    const int n = q->record().count();
    row_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row_[static_cast<std::size_t>(i)] = q->value(i);
}

void Query::dropPrepared() noexcept {
    releaseCursor();
    Statement::dropPrepared();
}

void Query::releaseCursor() noexcept {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    if (sqlite3_stmt* s = native()) {
        sqlite3_reset(s);
    } else if (QSqlQuery* q = qt()) {
        q->finish();
    }
}

void Query::describeColumns() {
    // The result's column names and, where nothing is declared, types.
    std::vector<std::pair<QString, FieldType>> result;
    if (sqlite3_stmt* s = native()) {
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const char* decl = sqlite3_column_decltype(s, i);
            const QString type = QString::fromUtf8(decl != nullptr ? decl : "").toUpper();
            FieldType t = FieldType::String;
            if (type.contains(QLatin1String("INT"))) {
                t = FieldType::Integer;
            } else if (type.contains(QLatin1String("REAL")) ||
                       type.contains(QLatin1String("DOUB")) ||
                       type.contains(QLatin1String("FLOA"))) {
                t = FieldType::Float;
            }
            result.emplace_back(QString::fromUtf8(sqlite3_column_name(s, i)), t);
        }
    } else {
        const QSqlRecord rec = qt()->record();
        for (int i = 0; i < rec.count(); ++i) {
            result.emplace_back(rec.fieldName(i), inferType(rec.field(i)));
        }
    }
    columns_.clear();
    used_.assign(result.size(), declared_.empty());
    if (declared_.empty()) {
        for (std::size_t i = 0; i < result.size(); ++i) {
            columns_.push_back({{result[i].first.toUpper(), result[i].second, 0}, int(i)});
        }
    } else {
        for (const QueryField& d : declared_) {
            int index = -1;
            for (std::size_t i = 0; !d.calculated && i < result.size(); ++i) {
                if (result[i].first.compare(d.def.name, Qt::CaseInsensitive) == 0) {
                    index = int(i);
                    break;
                }
            }
            if (!d.calculated && index < 0) {
                throw Error(Error::Kind::Statement,
                            QStringLiteral("%1 returned no column %2").arg(name(), d.def.name), {},
                            name());
            }
            columns_.push_back({d.def, index});
            if (index >= 0) used_[static_cast<std::size_t>(index)] = true;
        }
    }
    describedGeneration_ = connection().generation();
}

const Query::Column& Query::column(QStringView columnName) const {
    if (!active_) {
        throw Error(Error::Kind::Usage, QStringLiteral("%1 is not open").arg(name()), {}, name());
    }
    // Names are nearly always given as declared; the exact match is much cheaper.
    for (const Column& c : columns_) {
        if (sameName(columnName, c.def.name)) return c;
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
    const auto i = static_cast<std::size_t>(c.index);
    return nativeRow_ ? convertCell(c, cells_[i]) : convertQt(c, row_[i]);
}

// SQLite's values read the way Qt's SQLite driver hands them over (text for
// text and for floating numbers, a 64-bit integer for integers), so both
// paths give the same results; the common cases skip building a QVariant.
Variant Query::convertCell(const Column& c, const Cell& cell) const {
    switch (cell.type) {
        case SQLITE_NULL:
            return Variant::null();
        case SQLITE_TEXT:
        case SQLITE_FLOAT:
            if (c.def.type == FieldType::String) {
                std::string s;
                try {
                    s = cp1252::fromUtf8(cell.text);
                } catch (const Error& e) {
                    throw Error(
                        Error::Kind::Encoding,
                        QStringLiteral("%1, column %2: %3").arg(name(), c.def.name, e.message()),
                        {}, name());
                }
                if (c.def.size > 0 && s.size() > static_cast<std::size_t>(c.def.size)) {
                    s.resize(static_cast<std::size_t>(c.def.size));
                }
                return Variant(std::move(s));
            }
            if (c.def.type == FieldType::DateTime && cell.type == SQLITE_TEXT) {
                return Variant(datetime::fromStoreUtf8(cell.text));
            }
            return convertQt(
                c, QVariant(QString::fromUtf8(cell.text.data(), qsizetype(cell.text.size()))));
        case SQLITE_INTEGER:
            return convertQt(c, QVariant(cell.integer));
        default:  // a blob
            return convertQt(c,
                             QVariant(QByteArray(cell.text.data(), qsizetype(cell.text.size()))));
    }
}

Variant Query::convertQt(const Column& c, const QVariant& v) const {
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

Variant Query::fieldAt(std::size_t i) const {
    if (!active_ || i >= columns_.size()) {
        throw Error(Error::Kind::Usage, QStringLiteral("%1 has no field %2").arg(name()).arg(i), {},
                    name());
    }
    return convert(columns_[i]);
}

// What fieldAt() gives, with the usual SQLite cells (null, ASCII text,
// date-time text) written straight from the row instead of through a Variant.
void Query::writeFieldAt(std::size_t i, PacketWriter& w) const {
    if (active_ && !eof_ && nativeRow_ && i < columns_.size() && columns_[i].index >= 0) {
        const Column& c = columns_[i];
        const Cell& cell = cells_[static_cast<std::size_t>(c.index)];
        if (cell.type == SQLITE_NULL) return w.null();
        if (cell.type == SQLITE_TEXT && c.def.type == FieldType::String &&
            std::all_of(cell.text.begin(), cell.text.end(),
                        [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
            std::string_view text = cell.text;
            if (c.def.size > 0) text = text.substr(0, static_cast<std::size_t>(c.def.size));
            return w.string(text);
        }
        if (cell.type == SQLITE_TEXT && c.def.type == FieldType::DateTime) {
            return w.number(datetime::fromStoreUtf8(cell.text));
        }
    }
    w.value(fieldAt(i));
}

std::string Query::fieldText(QStringView columnName) const {
    const Column& c = column(columnName);
    Variant v = convert(c);
    if (v.isNull()) return {};
    if (c.def.type == FieldType::DateTime) return datetime::toSecondsText8(v.asDouble());
    return std::move(v).toText();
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
    ready();
    if (sqlite3_stmt* s = native()) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const Error e = connection().sqliteError(name());
            sqlite3_reset(s);
            throw e;
        }
        sqlite3_reset(s);
        return;
    }
    QSqlQuery* q = qt();
    const bool ok = q->exec();
    const QSqlError err = q->lastError();
    q->finish();
    if (!ok) throw connection().error(err, name());
}

// ---- Provider ----

DataPacket Provider::packet() {
    DataPacket p;
    p.fields = query_.fieldDefs();
    while (!query_.eof()) {
        std::vector<Variant> row;
        row.reserve(p.fields.size());
        for (std::size_t i = 0; i < p.fields.size(); ++i) row.push_back(query_.fieldAt(i));
        p.rows.push_back(std::move(row));
        query_.next();
    }
    return p;
}

Variant Provider::data() {
    const std::vector<FieldDef> fields = query_.fieldDefs();
    PacketWriter w(fields);
    const std::size_t n = w.fields().size();
    while (!query_.eof()) {
        for (std::size_t i = 0; i < n; ++i) query_.writeFieldAt(i, w);
        w.endRow();
        query_.next();
    }
    return Variant(w.finish());
}

}  // namespace cs::store
