/*
 * Keeps a statement's SQL, named parameters and their values, and prepares it through the
 * connection's session only when there is no prepared statement or the connection's generation has
 * moved on. Each run then binds only the values that changed. Query adds a forward cursor: open()
 * prepares, executes, describes the columns once per generation and reads the first row, and
 * next() moves on. The field readers convert the current cells to the declared types. Command runs
 * a change and returns the row count. Provider drains a query from its current row, either as rows
 * of Variants or streamed through a PacketWriter.
 */
#include "store/Statement.h"

#include <algorithm>
#include <limits>

#include "store/BackendDriver.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/Error.h"

namespace cs::store {
namespace {

// Each line is read as Latin-1 and the lines are joined with CRLF, so {"SELECT a", "FROM t"} gives
// "SELECT a\r\nFROM t".
QString joinLines(std::initializer_list<const char*> lines) {
    QStringList parts;
    for (const char* l : lines) parts << QString::fromLatin1(l);
    return parts.join(QStringLiteral("\r\n"));
}

// True when every byte is below 0x80, and true for an empty string. Such text reads the same in
// Windows-1252 and UTF-8, so it needs no conversion.
bool ascii(std::string_view s) noexcept {
    return std::all_of(s.begin(), s.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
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
    // The connection keeps the statements attached to it so that it can drop their prepared
    // statements and take back cursors. The destructor detaches again.
    connection_.attach(this);
}

Statement::Statement(Connection& connection, const StatementText& text, int timeoutSeconds)
    : connection_(connection),
      name_(text.name),
      sql_(text.text),
      params_(text.params),
      values_(params_.size(), Variant::null()),
      made_(text.made),
      timeoutSeconds_(timeoutSeconds) {
    connection_.attach(this);
}

QString Statement::sql() const {
    // While connected, a made text is produced for the current server's capabilities; otherwise
    // the stored text is returned.
    if (made_ != nullptr && connection_.connected()) return made_(connection_.capabilities());
    return sql_;
}

Statement::~Statement() {
    // The prepared statement is released while the connection is still attached, before detaching.
    Statement::dropPrepared();
    connection_.detach(this);
}

// Two passes: an exact match through sameName first, then a case-insensitive one. An unknown name
// throws a Usage error carrying the statement's name.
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
    // Null and empty values fit any parameter; otherwise String parameters take only strings and
    // DateTime parameters only numbers. An empty value is stored as null.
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

// An error that already names a component is kept as it is, so wrapping it again never replaces
// the inner name.
Error Statement::error(const Error& e) const {
    if (!e.component().isEmpty()) return e;
    return Error(e.kind(), e.message(), e.nativeCode(), name_);
}

void Statement::dropPrepared() noexcept {
    prepared_.reset();
}

PreparedStatement& Statement::ready(bool reading) {
    if (reading) {
        // A read asks the connection to make room for another reader; a write first releases the
        // open cursor. The timeout is set again on every run.
        connection_.makeRoomForReader();
    } else {
        connection_.releaseCursor();
    }
    connection_.useTimeout(timeoutSeconds_);
    if (!prepared_ || generation_ != connection_.generation()) {
        prepared_.reset();
        if (made_ != nullptr) {
            // Each session's server gets its own words: a fail-over may reach another kind.
            QString made;
            try {
                made = made_(connection_.capabilities());
            } catch (const Error& e) {
                throw error(e);
            }
            // The text is parsed again only when the made text differs or nothing is parsed yet,
            // so a reconnect that yields the same words keeps the SqlText.
            if (made != sql_ || !text_) {
                sql_ = std::move(made);
                text_.reset();
            }
        }
        if (!text_) {
            std::vector<QString> names;
            for (const ParamDef& p : params_) names.push_back(p.name);
            try {
                text_ = std::make_unique<SqlText>(sql_, names);
            } catch (const Error& e) {
                throw error(e);
            }
        }
        try {
            prepared_ = connection_.session().prepare(*text_, false);
        } catch (const Error& e) {
            throw error(e);
        }
        // The generation is recorded only after prepare succeeds, so a failed prepare is tried
        // again on the next run.
        generation_ = connection_.generation();
        // Clearing every slot makes bind() compare each value against nothing recorded for the new
        // statement.
        bound_.assign(params_.size(), Variant());  // nothing bound yet
    }
    bind();
    return *prepared_;
}

// Binds what changed since the last run: a prepared statement keeps its values.
void Statement::bind() {
    // A value equal to its bound_ slot is skipped, so a run with unchanged parameters binds
    // nothing. DateTime values are bound as doubles.
    try {
        for (std::size_t i = 0; i < params_.size(); ++i) {
            const Variant& v = values_[i];
            if (v == bound_[i]) continue;
            // The slot is cleared before binding, so a bind that throws leaves it unknown and the
            // next run binds it again.
            bound_[i] = Variant();  // unknown until bound again
            if (v.isNull()) {
                prepared_->bindNull(i);
            } else if (params_[i].type == ParamType::DateTime) {
                prepared_->bindDateTime(i, v.asDouble());
            } else if (const std::string& bytes = v.asString(); ascii(bytes)) {
                prepared_->bindText(i, bytes);
            } else {
                prepared_->bindText(i, cp1252::toUtf8(bytes));
            }
            bound_[i] = v;
        }
    } catch (const Error& e) {
        throw error(e);
    }
}

// ---- Query ----

Query::Query(Connection& connection, const StatementText& text, int timeoutSeconds)
    : Statement(connection, text, timeoutSeconds), declared_(text.fields) {}

Query::Query(Connection& connection, QString name, std::initializer_list<const char*> lines,
             std::vector<ParamDef> params, std::vector<QueryField> fields, int timeoutSeconds)
    : Statement(connection, std::move(name), lines, std::move(params), timeoutSeconds),
      declared_(std::move(fields)) {}

Query::~Query() {
    close();
}

void Query::open(std::size_t rowLimit) {
    // Closing first gives back any previous cursor before the statement is executed again.
    close();
    PreparedStatement& p = ready(true);
    try {
        p.execute(rowLimit);
    } catch (const Error& e) {
        throw error(e);
    }
    active_ = true;
    cursorOpen_ = true;
    rowLimit_ = rowLimit;
    rowsRead_ = 0;
    // Claiming the cursor lets the connection release it when another statement needs the session.
    connection().claimCursor(this);
    if (describedGeneration_ != connection().generation()) {
        try {
            // The columns are described only once per connection generation. A failure closes the
            // query and rethrows, and the generation stays unrecorded, so the next open tries
            // again.
            describeColumns();
        } catch (...) {
            close();
            throw;
        }
    }
    // Reads the first row, so after open() the current row is the first one, or eof() is true when
    // there is none.
    takeRow();
}

void Query::close() noexcept {
    // The row goes with the cursor: nothing of it is kept.
    if (cursorOpen_) {
        // The flag is cleared before the store's close, so closing twice closes the store's cursor
        // only once.
        cursorOpen_ = false;
        if (PreparedStatement* p = prepared()) p->close();
    }
    connection().dropCursor(this);
    active_ = false;
    eof_ = true;
}

void Query::next() {
    if (eof()) return;
    // The cursor was given back through releaseCursor() while rows remained, so no further row can
    // be read.
    if (!cursorOpen_) {
        throw Error(
            Error::Kind::Usage,
            QStringLiteral("%1 was interrupted by another statement; open it again").arg(name()),
            {}, name());
    }
    takeRow();
}

void Query::takeRow() {
    bool more = false;
    // With a limit of 2, the third call finds rowsRead_ == 2, skips the store and ends the rows. A
    // limit of 0 never cuts.
    if (rowLimit_ == 0 || rowsRead_ < rowLimit_) {
        try {
            more = prepared()->next();
        } catch (const Error& e) {
            // On a read error the query marks the end and gives its cursor back before rethrowing,
            // so it no longer holds the session.
            eof_ = true;
            releaseCursor();
            connection().dropCursor(this);
            throw error(e);
        }
    }
    if (!more) {
        eof_ = true;
        // At the end the cursor goes back, but active_ stays true: fieldDefs() still answers, and
        // eof() reports true.
        releaseCursor();
        connection().dropCursor(this);
        return;
    }
    ++rowsRead_;
    eof_ = false;
}

void Query::dropPrepared() noexcept {
    // The rows were the session's: they go with it.
    close();
    Statement::dropPrepared();
}

void Query::releaseCursor() noexcept {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    // active_ and eof_ are untouched, so the row already taken stays readable; only next() fails
    // afterwards.
    if (PreparedStatement* p = prepared()) p->release();
}

void Query::describeColumns() {
    // The result's column names and, where nothing is declared, types.
    PreparedStatement& p = *prepared();
    columns_.clear();
    // With nothing declared, every result column is taken with its name upper-cased, the store's
    // type and size 0. Otherwise each declared field is matched case-insensitively to the first
    // column of that name; calculated fields get -1, and a missing non-calculated field throws.
    if (declared_.empty()) {
        for (std::size_t i = 0; i < p.columnCount(); ++i) {
            columns_.push_back({{p.columnName(i).toUpper(), p.columnType(i), 0}, int(i)});
        }
    } else {
        for (const QueryField& d : declared_) {
            int index = -1;
            for (std::size_t i = 0; !d.calculated && i < p.columnCount(); ++i) {
                if (p.columnName(i).compare(d.def.name, Qt::CaseInsensitive) == 0) {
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

// A string cell as 8-bit text, cut to the field's width.
std::string Query::text(const Column& c) const {
    // The cell's UTF-8 is converted to Windows-1252, and a conversion failure becomes an Encoding
    // error naming the statement and column.
    const std::string_view utf8 = prepared()->text(static_cast<std::size_t>(c.index));
    std::string s;
    try {
        s = cp1252::fromUtf8(utf8);
    } catch (const Error& e) {
        throw Error(Error::Kind::Encoding,
                    QStringLiteral("%1, column %2: %3").arg(name(), c.def.name, e.message()), {},
                    name());
    }
    // A positive size cuts the text by bytes: with size 3, "abcd" becomes "abc". A size of 0 never
    // cuts.
    if (c.def.size > 0 && s.size() > static_cast<std::size_t>(c.def.size)) {
        s.resize(static_cast<std::size_t>(c.def.size));
    }
    return s;
}

// The current row's value of a column, read once, in the column's type.
Variant Query::convert(const Column& c) const {
    // A calculated column, or no current row, reads as null without touching the store.
    if (c.index < 0 || eof_) return Variant::null();
    PreparedStatement& p = *prepared();
    const auto i = static_cast<std::size_t>(c.index);
    if (p.kind(i) == CellKind::Null) return Variant::null();
    try {
        switch (c.def.type) {
            case FieldType::String:
                return Variant(text(c));
            case FieldType::DateTime:
                return Variant(p.dateTime(i));
            case FieldType::Float:
                return Variant(p.real(i));
            case FieldType::Integer: {
                const std::int64_t v = p.integer(i);
                // Integers are read as 64-bit and must fit 32 bits: 2147483648 throws, while
                // -2147483648 passes.
                if (v < std::numeric_limits<std::int32_t>::min() ||
                    v > std::numeric_limits<std::int32_t>::max()) {
                    throw Error(Error::Kind::Statement,
                                QStringLiteral("%1, column %2: value out of the 32-bit range")
                                    .arg(name(), c.def.name),
                                {}, name());
                }
                return Variant(static_cast<std::int32_t>(v));
            }
        }
    } catch (const Error& e) {
        throw error(e);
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

// What fieldAt() gives, with the usual cells (null, ASCII text, date-times
// and numbers) written straight from the row instead of through a Variant.
void Query::writeFieldAt(std::size_t i, PacketWriter& w) const {
    // An inactive query or an index out of range goes through fieldAt(), which throws the usual
    // error.
    if (!active_ || i >= columns_.size()) return w.value(fieldAt(i));
    const Column& c = columns_[i];
    if (c.index < 0 || eof_) return w.null();
    PreparedStatement& p = *prepared();
    const auto at = static_cast<std::size_t>(c.index);
    if (p.kind(at) == CellKind::Null) return w.null();
    try {
        switch (c.def.type) {
            case FieldType::String: {
                std::string_view t = p.text(at);
                // Non-ASCII text goes through text() for conversion. ASCII text is cut to size
                // directly, which gives the same bytes, since ASCII is unchanged in Windows-1252.
                if (!ascii(t)) return w.value(Variant(text(c)));
                if (c.def.size > 0) t = t.substr(0, static_cast<std::size_t>(c.def.size));
                return w.string(t);
            }
            case FieldType::DateTime:
                return w.number(p.dateTime(at));
            case FieldType::Float:
                return w.number(p.real(at));
            case FieldType::Integer:
                // Integers fall through to convert(), so the 32-bit range check still applies.
                break;
        }
    } catch (const Error& e) {
        throw error(e);
    }
    w.value(convert(c));
}

std::string Query::fieldText(QStringView columnName) const {
    const Column& c = column(columnName);
    if (c.def.type ==
        FieldType::String) {  // the text as it is (null reads as ""), without a Variant
        return c.index < 0 || eof_ ? std::string() : text(c);
    }
    Variant v = convert(c);
    if (v.isNull()) return {};
    // Date-times become text to the second; numbers use the Variant's own text.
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

std::int64_t Command::execute() {
    // ready(false) first releases any open cursor, since a write needs the session.
    PreparedStatement& p = ready(false);
    try {
        p.execute(0);
        // The count is read before close(), and the statement is closed on failure too, so it
        // never stays running.
        const std::int64_t changed = p.rowsChanged();
        p.close();
        return changed;
    } catch (const Error& e) {
        p.close();
        throw error(e);
    }
}

Command::Command(Connection& connection, const StatementText& text, int timeoutSeconds)
    : Statement(connection, text, timeoutSeconds) {}

// ---- Provider ----

DataPacket Provider::packet() {
    // The fields are fixed before the rows are read. Each row then holds one value per field,
    // taken from the current row onward; the query is left at eof.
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
    // The cell count comes from the writer's fields, and endRow() closes each row before the query
    // moves on.
    const std::size_t n = w.fields().size();
    while (!query_.eof()) {
        for (std::size_t i = 0; i < n; ++i) query_.writeFieldAt(i, w);
        w.endRow();
        query_.next();
    }
    return Variant(w.finish());
}

}  // namespace cs::store
