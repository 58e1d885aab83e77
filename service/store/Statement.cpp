/*
 * Runs named SQL statements over a Connection. Statement holds the SQL, the parameter definitions
 * and the current values, and prepares them on demand, either as a QSqlQuery or, on SQLite, as a
 * SqliteStatement; it prepares again whenever the connection's generation changes. Query opens a
 * cursor, claims it on the connection and exposes the current row by column name, converting cells
 * to Variants of the declared field types. Command executes once and releases everything, and
 * Provider drains an open Query into a DataPacket. Readying any statement asks the connection to
 * release the cursor first, which can interrupt another open Query.
 */
#include "Statement.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>
#include <limits>

#include "Cp1252.h"
#include "DateTime.h"
#include "Error.h"
#include "SqliteStatement.h"

namespace cs::store {
namespace {

// Lines are joined with CRLF and passed to the driver as one text.
QString joinLines(std::initializer_list<const char*> lines) {
    QStringList parts;
    for (const char* l : lines) parts << QString::fromLatin1(l);
    return parts.join(QStringLiteral("\r\n"));
}

// Maps a column's reported meta type to a packet field type; anything else, including booleans and
// byte arrays, is read as a string.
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
    // The connection keeps this statement registered until the destructor detaches it; connection_
    // is a reference, so the Connection must outlive the statement.
    connection_.attach(this);
}

Statement::~Statement() {
    connection_.detach(this);
}

// Names match without regard to case. An unknown name is a Usage error naming the statement, never
// a silent no-op.
std::size_t Statement::indexOf(QStringView name) const {
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (name.compare(params_[i].name, Qt::CaseInsensitive) == 0) return i;
    }
    throw Error(Error::Kind::Usage,
                QStringLiteral("%1 has no parameter %2").arg(name_, name.toString()), {}, name_);
}

void Statement::setParam(QStringView name, const Variant& value) {
    const std::size_t i = indexOf(name);
    // Null or empty values fit any parameter. Otherwise a String parameter takes only a string and
    // a DateTime parameter only a number, a day count. Empty is stored as null, so both bind as
    // SQL NULL.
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
    sqlite_.reset();
}

SqliteStatement& Statement::readySqlite() {
    // Asks the connection to release the cursor that an open Query may hold before this statement
    // is prepared or stepped.
    connection_.releaseCursor();
    // generation_ records the connection generation this statement was prepared under; when it
    // differs, the cached handle is discarded and the SQL is prepared again.
    if (!sqlite_ || generation_ != connection_.generation()) {
        sqlite_.reset();
        std::vector<QString> names;
        names.reserve(params_.size());
        for (const ParamDef& p : params_) names.push_back(p.name);
        auto s = std::make_unique<SqliteStatement>(connection_.database(), sql_, names);
        if (!s->ok()) throw connection_.error(s->prepareError(), name_);
        sqlite_ = std::move(s);
        generation_ = connection_.generation();
    }
    // Values are bound on every call, so values set since the last run take effect. DateTime
    // values go as store text, and strings go as UTF-8 of their Unicode form.
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Variant& v = values_[i];
        if (v.isNull()) {
            sqlite_->bindNull(i);
        } else if (params_[i].type == ParamType::DateTime) {
            sqlite_->bindText(i, datetime::toStoreText(v.asDouble()).toUtf8());
        } else {
            sqlite_->bindText(i, cp1252::toUnicode(v.asString()).toUtf8());
        }
    }
    return *sqlite_;
}

// The QSqlQuery path. It applies this statement's timeout on the connection before each run.
QSqlQuery& Statement::ready() {
    connection_.releaseCursor();
    connection_.useTimeout(timeoutSeconds_);
    if (!prepared_ || generation_ != connection_.generation()) {
        prepared_.emplace(connection_.database());
        // SQLite steps its cursor row by row. Qt's PostgreSQL driver streams
        // forward-only results in single-row mode, which leaves the session
        // busy and hides its transaction state; it gets whole results.
        prepared_->setForwardOnly(connection_.backend() == Backend::Sqlite);
        // The error is built before the query is dropped, because it is read from the query. The
        // next call then tries to prepare again.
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
            // A null QString variant binds as a typed SQL NULL.
            bound = QVariant(QMetaType::fromType<QString>());
        } else if (params_[i].type == ParamType::DateTime) {
            bound = datetime::toStoreText(v.asDouble());
        } else {
            bound = cp1252::toUnicode(v.asString());
        }
        // Parameters are bound by name with a leading colon, so the SQL must use :NAME for each
        // declared parameter.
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

// Reopening always closes first. On SQLite the first row is stepped at once and left in the
// statement to be read lazily; otherwise the query is executed and its first row copied. Columns
// are described again only when the generation has changed since the last description.
void Query::open() {
    close();
    if (onSqlite()) {
        SqliteStatement& st = readySqlite();
        QSqlError err;
        const bool row = st.step(err);
        // A failed step has already reset the statement, so only the error remains to be thrown.
        if (err.isValid()) throw connection().error(err, name());
        active_ = true;
        sqliteCursor_ = &st;
        width_ = st.columnCount();
        connection().claimCursor(this);
        if (describedGeneration_ != connection().generation()) describeColumns();
        storeRow(row);
        return;
    }
    QSqlQuery& q = ready();
    if (!q.exec()) {
        const Error e = connection().error(q.lastError(), name());
        q.finish();
        throw e;
    }
    active_ = true;
    cursor_ = &q;
    width_ = q.record().count();
    connection().claimCursor(this);
    if (describedGeneration_ != connection().generation()) describeColumns();
    takeRow();
}

void Query::close() noexcept {
    // Clearing this before releaseCursor stops the current row from being copied out only to be
    // discarded.
    rowInCursor_ = false;  // nothing of the row is kept
    releaseCursor();
    connection().dropCursor(this);
    active_ = false;
    eof_ = true;
    row_.clear();
}

void Query::next() {
    if (eof()) return;
    // Not at the end but with no cursor means the cursor was taken away and only a copied row is
    // left. Stepping cannot continue from there.
    if (cursor_ == nullptr && sqliteCursor_ == nullptr) {
        throw Error(
            Error::Kind::Usage,
            QStringLiteral("%1 was interrupted by another statement; open it again").arg(name()),
            {}, name());
    }
    takeRow();
}

// Advances one row. On SQLite a failed step leaves the query at the end without a cursor and then
// throws. On QSqlQuery each row is copied in full into row_; at the end the cursor is finished and
// an error left on the query, if any, is thrown.
void Query::takeRow() {
    if (sqliteCursor_ != nullptr) {
        rowInCursor_ = false;  // the row being left is not kept
        QSqlError err;
        const bool row = sqliteCursor_->step(err);
        if (err.isValid()) {
            eof_ = true;
            row_.clear();
            sqliteCursor_ = nullptr;  // given back by the failed step
            connection().dropCursor(this);
            throw connection().error(err, name());
        }
        storeRow(row);
        return;
    }
    if (cursor_->next()) {
        eof_ = false;
        row_.resize(static_cast<std::size_t>(width_));
        for (int i = 0; i < width_; ++i) row_[static_cast<std::size_t>(i)] = cursor_->value(i);
        return;
    }
    // next() returns false both at the end and on a failure; lastError tells the two apart.
    const QSqlError err = cursor_->lastError();
    eof_ = true;
    row_.clear();
    releaseCursor();
    connection().dropCursor(this);
    if (err.isValid()) throw connection().error(err, name());
}

// When row is true, the row stays in the SQLite statement. When it is false, the result is
// exhausted, so the statement is reset and the claim on the connection dropped at once.
void Query::storeRow(bool row) {
    if (row) {
        // Read from the cursor as fields ask; copied only if the cursor is given back first.
        eof_ = false;
        rowInCursor_ = true;
        return;
    }
    rowInCursor_ = false;
    eof_ = true;
    row_.clear();
    releaseCursor();
    connection().dropCursor(this);
}

void Query::dropPrepared() noexcept {
    releaseCursor();
    Statement::dropPrepared();
}

// Gives the cursor back. A QSqlQuery row is already copied, so its query is only finished. A
// SQLite row still in the statement is copied first, but only at the described columns' positions;
// other cells stay empty QVariants.
void Query::releaseCursor() noexcept {
    if (cursor_ != nullptr) {
        cursor_->finish();
        cursor_ = nullptr;
    }
    if (sqliteCursor_ != nullptr) {
        if (rowInCursor_) {
            // The current row stays readable: the declared columns are kept.
            row_.assign(static_cast<std::size_t>(width_), QVariant());
            for (const Column& c : columns_) {
                if (c.index >= 0) {
                    row_[static_cast<std::size_t>(c.index)] = sqliteCursor_->value(c.index);
                }
            }
            rowInCursor_ = false;
        }
        sqliteCursor_->reset();
        sqliteCursor_ = nullptr;
    }
}

// Reads from the live SQLite statement while the row is still there, otherwise from the copy;
// c.index must be a real column.
QVariant Query::cell(const Column& c) const {
    if (rowInCursor_) return sqliteCursor_->value(c.index);
    return row_[static_cast<std::size_t>(c.index)];
}

// Converts to Windows-1252 bytes; an unconvertible character becomes an Encoding error naming the
// query and column. With a size of 10, a 12-byte value is cut to its first 10 bytes.
std::string Query::text(const Column& c, const QVariant& v) const {
    std::string s;
    try {
        s = cp1252::fromUnicode(v.toString());
    } catch (const Error& e) {
        throw Error(Error::Kind::Encoding,
                    QStringLiteral("%1, column %2: %3").arg(name(), c.def.name, e.message()), {},
                    name());
    }
    if (c.def.size > 0 && s.size() > static_cast<std::size_t>(c.def.size)) {
        s.resize(static_cast<std::size_t>(c.def.size));
    }
    return s;
}

// Builds columns_ from the result. Without declared fields, every result column is reported with
// an upper-case name and a type inferred from its meta type. With declared fields, each
// non-calculated one must match a result column by name or the open fails; calculated ones get
// index -1.
void Query::describeColumns() {
    columns_.clear();
    if (sqliteCursor_ != nullptr) {
        const SqliteStatement& st = *sqliteCursor_;
        const auto indexOf = [&](const QString& column) {
            for (int i = 0; i < width_; ++i) {
                if (st.columnName(i).compare(column, Qt::CaseInsensitive) == 0) return i;
            }
            return -1;
        };
        if (declared_.empty()) {
            for (int i = 0; i < width_; ++i) {
                const QSqlField f(st.columnName(i), st.columnType(i));
                columns_.push_back({{f.name().toUpper(), inferType(f), 0}, i});
            }
        } else {
            for (const QueryField& d : declared_) {
                const int i = d.calculated ? -1 : indexOf(d.def.name);
                if (!d.calculated && i < 0) {
                    throw Error(Error::Kind::Statement,
                                QStringLiteral("%1 returned no column %2").arg(name(), d.def.name),
                                {}, name());
                }
                columns_.push_back({d.def, i});
            }
        }
        describedGeneration_ = connection().generation();
        return;
    }
    const QSqlRecord rec = cursor_->record();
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

// Reading a query that is not open is a Usage error, and an unknown column is a Statement error.
// Each lookup scans the described columns linearly.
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
    // Calculated columns and reads past the end give null rather than failing.
    if (c.index < 0 || eof_) return Variant::null();
    const QVariant v = cell(c);
    if (v.isNull()) return Variant::null();
    switch (c.def.type) {
        case FieldType::String:
            return Variant(text(c, v));
        case FieldType::DateTime:
            // QSqlQuery may hand back real date-times or dates. Other values are parsed as store
            // text, which throws on an unknown layout.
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
            // Values outside int32 raise a Statement error rather than being truncated.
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
    if (c.def.type == FieldType::String) {  // without a copy through a variant
        if (c.index < 0 || eof_) return {};
        const QVariant v = cell(c);
        return v.isNull() ? std::string() : text(c, v);
    }
    const Variant v = convert(c);
    if (v.isNull()) return {};
    // Date-times are written to whole seconds, with no milliseconds.
    if (c.def.type == FieldType::DateTime)
        return datetime::toSecondsText(v.asDouble()).toStdString();
    return v.toText();
}

// Reflects the last description made by open, so it is empty before the first open.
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

// Steps once, and any rows the SQL returns are discarded. The statement is reset before an error
// is thrown, so its read lock is never kept.
void Command::execute() {
    if (onSqlite()) {
        SqliteStatement& st = readySqlite();
        QSqlError err;
        (void)st.step(err);
        st.reset();
        if (err.isValid()) throw connection().error(err, name());
        return;
    }
    QSqlQuery& q = ready();
    const bool ok = q.exec();
    // The error is taken before finish releases the query's result.
    const QSqlError err = q.lastError();
    q.finish();
    if (!ok) throw connection().error(err, name());
}

// ---- Provider ----

DataPacket Provider::packet() {
    // Reads from the query's current position to the end, so a partly read query yields only the
    // remaining rows. Each cell is fetched by field name, which costs one linear column lookup per
    // cell.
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
