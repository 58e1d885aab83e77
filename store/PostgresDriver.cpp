#include <dlfcn.h>
#include <libpq-fe.h>  // declarations only: the library is loaded when a store needs it

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "store/BackendDriver.h"
#include "store/Error.h"

namespace cs::store {
namespace {

// The libpq functions this driver calls, resolved when the first PostgreSQL
// store is opened. Linking libpq would load it, and the twenty libraries it
// pulls in, into every terminal, even one on the embedded store.
// clang-format off
#define CS_LIBPQ_FUNCTIONS(X) \
    X(PQconnectdbParams) \
    X(PQconninfoParse) \
    X(PQconninfoFree) \
    X(PQfreemem) \
    X(PQstatus) \
    X(PQerrorMessage) \
    X(PQfinish) \
    X(PQtransactionStatus) \
    X(PQsetNoticeProcessor) \
    X(PQexec) \
    X(PQenterPipelineMode) \
    X(PQexitPipelineMode) \
    X(PQpipelineSync) \
    X(PQsendQueryParams) \
    X(PQsendPrepare) \
    X(PQsendQueryPrepared) \
    X(PQsetSingleRowMode) \
    X(PQgetResult) \
    X(PQresultStatus) \
    X(PQresultErrorMessage) \
    X(PQresultErrorField) \
    X(PQclear) \
    X(PQntuples) \
    X(PQnfields) \
    X(PQfname) \
    X(PQftype) \
    X(PQgetvalue) \
    X(PQgetlength) \
    X(PQgetisnull) \
    X(PQcmdTuples) \
    X(PQparameterStatus) \
    X(PQbackendPID)
// clang-format on

struct LibPq {
#define CS_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    CS_LIBPQ_FUNCTIONS(CS_LIBPQ_MEMBER)
#undef CS_LIBPQ_MEMBER
};

const LibPq& libpq() {
    // A failed load throws, and the next store opened tries again.
    static const LibPq table = [] {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("the PostgreSQL client library libpq.so.5 cannot be loaded "
                                       "(install the libpq5 package): %1")
                            .arg(QString::fromLocal8Bit(dlerror())));
        }
        LibPq t;
#define CS_LIBPQ_RESOLVE(name)                                                                   \
    t.name = reinterpret_cast<decltype(t.name)>(dlsym(lib, #name));                              \
    if (t.name == nullptr) {                                                                     \
        throw Error(Error::Kind::Connection,                                                     \
                    QStringLiteral("the PostgreSQL client library libpq.so.5 lacks %1 (version " \
                                   "14 or later is needed)")                                     \
                        .arg(QLatin1String(#name)));                                             \
    }
        CS_LIBPQ_FUNCTIONS(CS_LIBPQ_RESOLVE)
#undef CS_LIBPQ_RESOLVE
        return t;  // loaded for the life of the process
    }();
    return table;
}

// PostgreSQL's type numbers of the columns read as numbers or date-times.
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184;

// The server's primary line, without its severity; never a DETAIL line,
// which quotes row values ("Failing row contains (...)").
QString cleanMessage(const char* text) {
    QString first =
        QString::fromUtf8(text != nullptr ? text : "").section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC|WARNING):\\s+"));
    first.remove(severity);
    if (first.isEmpty()) first = QStringLiteral("the store reported an error without a message");
    return first;
}

// A failed connect's text: each host's line (libpq tries every host it is
// given), without the hints indented below them.
QString connectMessage(const char* text) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text != nullptr ? text : "").split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'\t') || line.startsWith(u' ')) continue;
        lines << cleanMessage(line.toUtf8().constData());
    }
    return lines.isEmpty() ? cleanMessage(nullptr) : lines.join(QStringLiteral("; "));
}

struct Finish {
    void operator()(PGconn* c) const noexcept { libpq().PQfinish(c); }
};
using ConnectionHandle = std::unique_ptr<PGconn, Finish>;

struct Clear {
    void operator()(PGresult* r) const noexcept { libpq().PQclear(r); }
};
using Result = std::unique_ptr<PGresult, Clear>;

class PostgresStatement;

// One connection. Statements run in libpq's pipeline mode for the length of
// one exchange: the settings waiting to be sent (a statement time-out, a
// statement given back) go in the same round trip as the statement that
// follows them, and a statement is prepared on the server with its first run.
class PostgresSession final : public Session {
public:
    PostgresSession(ConnectionHandle c, bool pooled)
        : pq_(libpq()), c_(std::move(c)), pooled_(pooled) {}
    ~PostgresSession() override;

    Backend backend() const noexcept override { return Backend::Postgres; }
    const Capabilities& capabilities() const noexcept override {
        static constexpr Capabilities kPostgres{.dialect = Dialect::Postgres,
                                                .rowLocks = true,
                                                .serverClock = true,
                                                .nativeDateTimes = true};
        return kPostgres;
    }
    // libpq keeps its status while a write to a closed socket is pending its
    // read, so a session seen lost by a statement counts as lost at once.
    bool alive() noexcept override { return !lost_ && pq_.PQstatus(c_.get()) == CONNECTION_OK; }
    bool inTransaction() noexcept override;

    // The begin goes with the next statement; a transaction that ends before
    // one never reaches the server.
    void begin(const QString& component) override {
        waiting_.push_back({"BEGIN", component});
        beginWaiting_ = true;
    }
    void commit() override { endTransaction("COMMIT"); }
    void rollback() override { endTransaction("ROLLBACK"); }
    void execute(const QString& sql) override;
    std::unique_ptr<PreparedStatement> prepare(const SqlText& sql, bool once) override;
    void setTimeout(int seconds) override {
        waiting_.push_back({"SET statement_timeout = " + std::to_string(seconds * 1000),
                            QStringLiteral("session")});
    }
    bool concurrentReads() const noexcept override { return false; }
    std::uint64_t rowsReceived() const noexcept override { return rows_; }
    void* postgresHandle() noexcept override { return c_.get(); }

    // ---- for the statements ----
    [[nodiscard]] const LibPq& pq() const noexcept { return pq_; }
    [[nodiscard]] PGconn* handle() const noexcept { return c_.get(); }
    [[nodiscard]] std::string newName() { return "cs_" + std::to_string(++names_); }
    // Behind a pooler in transaction mode the next transaction may run on
    // another server session: no statement is kept prepared between runs.
    [[nodiscard]] bool pooled() const noexcept { return pooled_; }
    // Statements without parameters to run ahead of the next exchange.
    void sendLater(std::string sql) {
        waiting_.push_back({std::move(sql), QStringLiteral("session")});
    }
    // Opens an exchange: another statement's rows are read to their end, and
    // the waiting statements are sent. The caller then sends its own.
    void startExchange(PostgresStatement* reader);
    // After the caller has sent its commands: a sync, and the waiting
    // statements' results; their first failure, if any.
    [[nodiscard]] std::optional<Error> flush();
    // Reads one command's results to the end; the first failure goes to `error`.
    void readCommand(std::optional<Error>& error);
    // Reads to the end of the exchange and leaves pipeline mode.
    void endExchange(PostgresStatement* reader) noexcept;
    // A statement's failure; one the server ends the session with (FATAL,
    // PANIC) marks the session lost, as does a failure of the connection
    // itself (a failure with no code, or no result at all).
    [[nodiscard]] Error failure(const PGresult* r);
    [[nodiscard]] Error lostConnection();
    [[nodiscard]] Result next() {
        Result r(pq_.PQgetResult(c_.get()));
        if (r) rows_ += static_cast<std::uint64_t>(pq_.PQntuples(r.get()));
        return r;
    }
    void forget(PostgresStatement* s) noexcept {
        if (reader_ == s) reader_ = nullptr;
    }

private:
    // A statement waiting for the next exchange, and what its failure is reported as.
    struct Waiting {
        std::string sql;
        QString component;
    };

    void roundTrip(const char* sql);
    void endTransaction(const char* sql);

    const LibPq& pq_;
    ConnectionHandle c_;
    std::vector<Waiting> waiting_;
    std::vector<QString> sent_;  // the components of the waiting statements sent
    QString beginSent_;          // the component of a begin among them
    bool beginWaiting_ = false;
    PostgresStatement* reader_ = nullptr;  // the statement whose rows are being read
    PGTransactionStatusType before_ = PQTRANS_IDLE;
    int names_ = 0;
    bool pooled_ = false;
    bool lost_ = false;  // the server or the connection ended the session
    std::uint64_t rows_ = 0;
};

class PostgresStatement final : public PreparedStatement {
public:
    PostgresStatement(PostgresSession& session, const SqlText& sql, bool once)
        : s_(session), once_(once) {
        std::vector<int> slotOf(sql.paramCount(), -1);
        int used = 0;
        text_ = sql.rewritten([&](std::size_t param, std::size_t) {
            int& slot = slotOf[param];
            if (slot < 0) slot = used++;
            std::string marker(1, '$');
            marker += std::to_string(slot + 1);
            return marker;
        });
        slots_ = std::move(slotOf);
        values_.resize(static_cast<std::size_t>(used));
        isNull_.assign(values_.size(), true);
        if (!once_ && !s_.pooled()) name_ = s_.newName();
    }
    ~PostgresStatement() override {
        release();
        s_.forget(this);
        if (prepared_) s_.sendLater("DEALLOCATE " + name_);
        if (preparedLimited_) s_.sendLater("DEALLOCATE " + name_ + "_limited");
    }

    void bindNull(std::size_t param) override {
        if (const int at = slots_[param]; at >= 0) isNull_[std::size_t(at)] = true;
    }
    void bindText(std::size_t param, std::string_view utf8) override {
        set(param, std::string(utf8));
    }
    void bindInteger(std::size_t param, std::int64_t value) override {
        set(param, std::to_string(value));
    }
    void bindReal(std::size_t param, double value) override {
        if (std::isnan(value)) return set(param, "NaN");
        if (std::isinf(value)) return set(param, value > 0 ? "Infinity" : "-Infinity");
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        set(param, std::string(buf, r.ptr));
    }
    void bindDateTime(std::size_t param, datetime::DayCount value) override {
        set(param, datetime::toStoreText8(value));
    }

    void execute(std::size_t rowLimit) override;
    bool next() override;
    void release() noexcept override;
    void close() noexcept override {
        release();
        row_.reset();
    }
    std::int64_t rowsChanged() override { return changed_; }

    std::size_t columnCount() override { return columns_.size(); }
    QString columnName(std::size_t column) override { return columns_[column].first; }
    FieldType columnType(std::size_t column) override {
        switch (columns_[column].second) {
            case kInt2:
            case kInt4:
            case kInt8:
            case kOid:
                return FieldType::Integer;
            case kFloat4:
            case kFloat8:
            case kNumeric:
                return FieldType::Float;
            case kDate:
            case kTimestamp:
            case kTimestampTz:
                return FieldType::DateTime;
            default:
                return FieldType::String;
        }
    }

    CellKind kind(std::size_t column) override {
        if (!row_ || pq().PQgetisnull(row_.get(), rowIndex_, int(column)) != 0) {
            return CellKind::Null;
        }
        switch (columnType(column)) {
            case FieldType::Integer:
                return CellKind::Integer;
            case FieldType::Float:
                return CellKind::Real;
            default:
                return CellKind::Text;
        }
    }
    std::string_view text(std::size_t column) override {
        if (!row_) return {};
        return {pq().PQgetvalue(row_.get(), rowIndex_, int(column)),
                static_cast<std::size_t>(pq().PQgetlength(row_.get(), rowIndex_, int(column)))};
    }
    std::int64_t integer(std::size_t column) override {
        const std::string_view t = text(column);
        std::int64_t v = 0;
        if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc()) {
            return static_cast<std::int64_t>(real(column));
        }
        return v;
    }
    double real(std::size_t column) override {
        const std::string_view t = text(column);
        double v = 0;
        const bool sign = !t.empty() && t.front() == '+';
        (void)std::from_chars(t.data() + (sign ? 1 : 0), t.data() + t.size(), v);
        return v;
    }
    datetime::DayCount dateTime(std::size_t column) override {
        return datetime::fromPostgresText(text(column));
    }

    // Reads the rest of the rows, keeping the current one; the exchange ends.
    void finish() noexcept { release(); }

private:
    [[nodiscard]] const LibPq& pq() const noexcept { return s_.pq(); }
    void set(std::size_t param, std::string value) {
        if (const int at = slots_[param]; at >= 0) {
            values_[std::size_t(at)] = std::move(value);
            isNull_[std::size_t(at)] = false;
        }
    }
    // A result of the run: rows (true), or the end of the rows or of a
    // command, or a failure, which end the exchange.
    bool take(Result r);
    // A result that ends the run (no more rows): the rest of the exchange is read.
    void end() noexcept {
        streaming_ = false;
        s_.endExchange(this);
    }

    PostgresSession& s_;
    bool once_;
    std::string name_;
    std::string text_;                 // with $n markers
    std::vector<int> slots_;           // each parameter's $n - 1; -1 when unused
    std::vector<std::string> values_;  // by $n - 1, as text
    std::vector<bool> isNull_;
    std::vector<std::pair<QString, Oid>> columns_;
    Result row_;              // holds the current row
    int rowIndex_ = 0;        // the current row's place in row_
    bool single_ = false;     // row_ came in single-row mode: more results follow
    bool waiting_ = false;    // the first row, which next() has not given yet
    bool streaming_ = false;  // the run's results are still coming
    bool prepared_ = false;
    bool preparedLimited_ = false;
    std::int64_t changed_ = 0;
};

// ---- PostgresSession ----

PostgresSession::~PostgresSession() {
    if (reader_ != nullptr) reader_->finish();
}

bool PostgresSession::inTransaction() noexcept {
    if (lost_) return false;  // the transaction died with the session
    if (beginWaiting_) return true;
    // While rows are being read the store reports the statement as active;
    // what counts is the state it ran in.
    const PGTransactionStatusType t =
        reader_ != nullptr ? before_ : pq_.PQtransactionStatus(c_.get());
    return t == PQTRANS_ACTIVE || t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
}

Error PostgresSession::failure(const PGresult* r) {
    const char* primary = pq_.PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char* code = pq_.PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // A failure without a code is libpq's own: the connection broke ("server
    // closed the connection unexpectedly"), though libpq may not say so yet.
    const char* severity = pq_.PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (code == nullptr || (severity != nullptr && (std::strcmp(severity, "FATAL") == 0 ||
                                                    std::strcmp(severity, "PANIC") == 0))) {
        lost_ = true;
    }
    return Error(Error::Kind::Statement,
                 cleanMessage(primary != nullptr ? primary : pq_.PQresultErrorMessage(r)),
                 QString::fromLatin1(code != nullptr ? code : ""));
}

Error PostgresSession::lostConnection() {
    lost_ = true;
    return Error(Error::Kind::Statement, cleanMessage(pq_.PQerrorMessage(c_.get())));
}

void PostgresSession::startExchange(PostgresStatement* reader) {
    if (reader_ != nullptr && reader_ != reader) reader_->finish();
    before_ = beginWaiting_ ? PQTRANS_INTRANS : pq_.PQtransactionStatus(c_.get());
    reader_ = reader;
    if (pq_.PQenterPipelineMode(c_.get()) == 0) throw lostConnection();
    sent_.clear();
    beginSent_.clear();
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    beginWaiting_ = false;
    for (Waiting& w : waiting) {
        if (w.sql == "BEGIN") beginSent_ = w.component;
        if (pq_.PQsendQueryParams(c_.get(), w.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr,
                                  0) == 0) {
            // The connection broke: nothing waits any more.
            const Error e(Error::Kind::Statement, lostConnection().message(), {},
                          beginSent_.isEmpty() ? w.component : beginSent_);
            endExchange(nullptr);
            throw e;
        }
        sent_.push_back(std::move(w.component));
    }
}

std::optional<Error> PostgresSession::flush() {
    std::optional<Error> error;
    if (pq_.PQpipelineSync(c_.get()) == 0) {
        error = lostConnection();
        if (!sent_.empty()) {
            const QString& of = beginSent_.isEmpty() ? sent_.front() : beginSent_;
            error = Error(error->kind(), error->message(), {}, of);
        }
        return error;
    }
    for (const QString& component : sent_) {
        std::optional<Error> e;
        readCommand(e);
        // A session that fails as a transaction begins fails the begin.
        const QString& of = beginSent_.isEmpty() ? component : beginSent_;
        if (e && !error) error = Error(e->kind(), e->message(), e->nativeCode(), of);
    }
    sent_.clear();
    beginSent_.clear();
    return error;
}

void PostgresSession::readCommand(std::optional<Error>& error) {
    while (Result r = next()) {
        const ExecStatusType st = pq_.PQresultStatus(r.get());
        if (!error && (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE))
            error = failure(r.get());
    }
}

void PostgresSession::endExchange(PostgresStatement* reader) noexcept {
    if (reader_ == reader) reader_ = nullptr;
    // To the sync: a connection that broke gives none.
    for (int nulls = 0; nulls < 2 && alive();) {
        Result r = next();
        if (!r) {
            ++nulls;
        } else if (pq_.PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) {
            break;
        }
    }
    (void)pq_.PQexitPipelineMode(c_.get());
}

void PostgresSession::roundTrip(const char* sql) {
    startExchange(nullptr);
    const bool sent =
        pq_.PQsendQueryParams(c_.get(), sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
    std::optional<Error> error = flush();
    if (sent) readCommand(error);
    if (!sent && !error) error = lostConnection();
    endExchange(nullptr);
    if (error) throw *error;
}

void PostgresSession::endTransaction(const char* sql) {
    if (beginWaiting_) {
        // Nothing ran in the transaction: it never reached the server.
        std::erase_if(waiting_, [](const Waiting& w) { return w.sql == "BEGIN"; });
        beginWaiting_ = false;
        return;
    }
    roundTrip(sql);
}

void PostgresSession::execute(const QString& sql) {
    // Outside the pipeline, so a script of several statements runs as one.
    startExchange(nullptr);
    std::optional<Error> error = flush();
    endExchange(nullptr);
    if (error) throw *error;
    const Result r(pq_.PQexec(c_.get(), sql.toUtf8().constData()));
    if (!r) throw lostConnection();
    const ExecStatusType st = pq_.PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
        throw failure(r.get());
    }
}

std::unique_ptr<PreparedStatement> PostgresSession::prepare(const SqlText& sql, bool once) {
    return std::make_unique<PostgresStatement>(*this, sql, once);
}

// ---- PostgresStatement ----

void PostgresStatement::execute(std::size_t rowLimit) {
    close();
    s_.startExchange(this);
    PGconn* c = s_.handle();
    std::vector<const char*> values(values_.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = isNull_[i] ? nullptr : values_[i].c_str();
    }
    const int n = static_cast<int>(values.size());
    // A reader that asks for the newest rows only: the store sends no more.
    const bool limited = !once_ && rowLimit > 0;
    const std::string limit = std::to_string(rowLimit);
    if (limited) values.push_back(limit.c_str());
    const bool named = !name_.empty();
    bool* known = !named ? nullptr : limited ? &preparedLimited_ : &prepared_;
    const bool preparing = known != nullptr && !*known;
    bool sent = true;
    if (!named) {
        const std::string text =
            limited ? "SELECT * FROM (\n" + text_ + "\n) AS newest LIMIT $" + std::to_string(n + 1)
                    : text_;
        sent = pq().PQsendQueryParams(c, text.c_str(), static_cast<int>(values.size()), nullptr,
                                      values.data(), nullptr, nullptr, 0) != 0;
    } else {
        const std::string name = limited ? name_ + "_limited" : name_;
        if (preparing) {
            const std::string text = limited ? "SELECT * FROM (\n" + text_ +
                                                   "\n) AS newest LIMIT $" + std::to_string(n + 1)
                                             : text_;
            sent = pq().PQsendPrepare(c, name.c_str(), text.c_str(), 0, nullptr) != 0;
        }
        sent = sent && pq().PQsendQueryPrepared(c, name.c_str(), static_cast<int>(values.size()),
                                                values.data(), nullptr, nullptr, 0) != 0;
    }
    std::optional<Error> error = s_.flush();
    if (!sent && !error) error = s_.lostConnection();
    if (preparing && sent) {
        std::optional<Error> refused;
        s_.readCommand(refused);
        if (!refused) *known = true;
        if (!error) error = refused;
    }
    if (error) {
        if (sent) s_.readCommand(error);
        end();
        throw *error;
    }
    // Rows come one at a time, as the server sends them; a limited run is
    // small enough to come whole, which costs libpq less per row.
    if (!limited) (void)pq().PQsetSingleRowMode(c);
    streaming_ = true;
    waiting_ = take(s_.next());
}

bool PostgresStatement::take(Result r) {
    const ExecStatusType st = r ? pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (r && columns_.empty()) {
        for (int i = 0; i < pq().PQnfields(r.get()); ++i) {
            columns_.emplace_back(QString::fromUtf8(pq().PQfname(r.get(), i)),
                                  pq().PQftype(r.get(), i));
        }
    }
    if ((st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) && pq().PQntuples(r.get()) > 0) {
        single_ = st == PGRES_SINGLE_TUPLE;
        row_ = std::move(r);
        rowIndex_ = 0;
        return true;
    }
    std::optional<Error> error;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
        const char* changed = pq().PQcmdTuples(r.get());
        changed_ = changed != nullptr && *changed != '\0' ? std::atoll(changed) : 0;
    } else {
        error = r ? s_.failure(r.get()) : s_.lostConnection();
    }
    s_.readCommand(error);
    end();
    if (error) throw *error;
    return false;
}

bool PostgresStatement::next() {
    if (waiting_) {
        waiting_ = false;
        return true;
    }
    if (row_ && rowIndex_ + 1 < pq().PQntuples(row_.get())) {
        ++rowIndex_;
        return true;
    }
    row_.reset();
    if (!streaming_) return false;
    if (!single_) {  // a whole result, read to its last row: its command is done
        std::optional<Error> error;
        s_.readCommand(error);
        end();
        if (error) throw *error;
        return false;
    }
    return take(s_.next());
}

void PostgresStatement::release() noexcept {
    waiting_ = false;
    if (!streaming_) return;
    // The rows not read yet are read and dropped; the current one stays.
    std::optional<Error> ignored;
    s_.readCommand(ignored);
    end();
}

}  // namespace

// Whether the session's statements may run on different server sessions
// from one transaction to the next: a pooler in transaction mode (PgBouncer)
// hands each transaction whichever server session is free, so a statement
// kept prepared on one is missing on the next, or is another terminal's
// statement of the same name. Unless the address says, a pooler is told by
// the process it names as the session's: PgBouncer makes one up, which is
// not the server process's own.
bool transactionPooled(const LibPq& pq, const ConnectionHandle& c,
                       const ConnectionString& address) {
    using PoolMode = ConnectionString::PoolMode;
    if (address.poolMode != PoolMode::Unsaid) return address.poolMode == PoolMode::Transaction;
    const Result r(pq.PQexec(c.get(), "SELECT pg_backend_pid()"));
    if (!r || pq.PQresultStatus(r.get()) != PGRES_TUPLES_OK || pq.PQntuples(r.get()) != 1) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot use %1: %2")
                        .arg(address.redacted(), cleanMessage(pq.PQerrorMessage(c.get()))));
    }
    return std::atoll(pq.PQgetvalue(r.get(), 0, 0)) != pq.PQbackendPID(c.get());
}

std::unique_ptr<Session> openPostgresSession(const ConnectionString& address, const OpenOptions&) {
    const LibPq& pq = libpq();
    // Kept until the connect returns: libpq reads the arrays as they are.
    std::vector<QByteArray> held;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const auto add = [&](const char* key, const QString& value) {
        if (value.isEmpty()) return;
        held.push_back(value.toUtf8());
        keys.push_back(key);
        values.push_back(held.back().constData());
    };
    held.reserve(16 + address.options.size() * 2);
    // A connect that hangs is a terminal that hangs: 10 s unless the address says otherwise.
    add("connect_timeout", QStringLiteral("10"));
    add("host", address.host);
    add("port", address.port > 0 ? QString::number(address.port) : address.ports);
    add("user", address.user);
    add("password", address.password);
    add("dbname", address.database);
    for (const auto& [k, v] : address.options) {
        held.push_back(k.toUtf8());
        const char* key = held.back().constData();
        add(key, v);
    }
    // UTF-8 from the start, whatever the address asks: the driver reads it
    // as such. (ISO date-times are seen to below: a pooler refuses the
    // startup's "options".)
    add("client_encoding", QStringLiteral("UTF8"));
    keys.push_back(nullptr);
    values.push_back(nullptr);
    ConnectionHandle c(pq.PQconnectdbParams(keys.data(), values.data(), 0));
    for (QByteArray& b : held) b.fill('\0');
    if (!c) throw Error(Error::Kind::Connection, QStringLiteral("out of memory"));
    if (pq.PQstatus(c.get()) != CONNECTION_OK) {
        QString why = connectMessage(pq.PQerrorMessage(c.get()));
        // libpq names what it was given, never the password; the password is
        // taken out all the same, in case a server's message quotes it.
        if (address.password.size() >= 4) why.replace(address.password, QStringLiteral("***"));
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot connect to %1: %2").arg(address.redacted(), why));
    }
    // Notices ("relation already exists, skipping") are not the terminal's business.
    pq.PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr);
    // The server reports its date style as the session starts; only one
    // that is not ISO costs a statement.
    const char* dateStyle = pq.PQparameterStatus(c.get(), "DateStyle");
    if (dateStyle == nullptr || std::strncmp(dateStyle, "ISO", 3) != 0) {
        const Result set(pq.PQexec(c.get(), "SET datestyle = 'ISO, YMD'"));
        if (!set || pq.PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
            throw Error(Error::Kind::Connection,
                        QStringLiteral("cannot use %1: its date style cannot be set to ISO")
                            .arg(address.redacted()));
        }
    }
    return std::make_unique<PostgresSession>(std::move(c), transactionPooled(pq, c, address));
}

bool libpqParameter(const QString& key) {
    // An empty string parsed gives every keyword this libpq knows, with no
    // defaults from the environment or a service file mixed in.
    static const std::set<std::string, std::less<>> keywords = [] {
        const LibPq& pq = libpq();
        char* error = nullptr;
        PQconninfoOption* const options = pq.PQconninfoParse("", &error);
        if (options == nullptr) {
            if (error != nullptr) pq.PQfreemem(error);
            throw Error(Error::Kind::Connection,
                        QStringLiteral("the PostgreSQL client library cannot list its parameters"));
        }
        std::set<std::string, std::less<>> known;
        for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            known.emplace(o->keyword);
        }
        pq.PQconninfoFree(options);
        return known;
    }();
    return keywords.contains(key.toStdString());
}

}  // namespace cs::store
