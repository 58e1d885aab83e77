#include <dlfcn.h>

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <atomic>
#include <cmath>

#include "store/BackendDriver.h"
#include "store/Error.h"
#include "store/SqlDialect.h"

// A store reached through Qt's ODBC driver on the unixODBC driver manager:
// an existing server database that keeps its operators itself. Statements
// run as written, with their markers bound by position. What the server can
// do is learnt from it when the session opens; a server that cannot keep a
// promise the module relies on is refused then, not found out half-way
// through a password change.
namespace cs::store {
namespace {

// How a value of Qt's type holds a number: an integer, a real, or not one.
CellKind numberKind(int type) {
    switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return CellKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return CellKind::Real;
        default:
            return CellKind::Text;
    }
}

// The ODBC driver's text cut to its first line, without the driver
// manager's and driver's "[vendor][driver]" marks and the server's severity,
// and with the password taken out should a driver quote it.
QString cleanOdbcMessage(const QSqlError& e, const QString& secret = {}) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression marks(QStringLiteral("^(\\[[^\\]]*\\])+\\s*"));
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    text.remove(marks);
    text.remove(severity);
    // psqlODBC adds where it failed after a ';': the server's line is enough.
    if (const qsizetype semi = text.indexOf(QLatin1String(";\n")); semi > 0) text.truncate(semi);
    if (text.endsWith(u';')) text.chop(1);
    if (secret.size() >= 4) text.replace(secret, QStringLiteral("***"));
    if (text.isEmpty()) text = QStringLiteral("the store reported an error without a message");
    return text;
}

// The driver manager's functions asked of Qt's driver's handles. The
// driver manager is in the process already, loaded by Qt's driver.
void* driverManager() {
    static void* const lib = dlopen("libodbc.so.2", RTLD_NOW | RTLD_NOLOAD);
    return lib;
}

void* rawHandle(const QVariant& handle) {
    return handle.isValid() && handle.data() != nullptr ? *static_cast<void* const*>(handle.data())
                                                        : nullptr;
}

// The SQLSTATE of the first diagnostic on a handle (SQL_HANDLE_DBC 2,
// SQL_HANDLE_STMT 3): the portable code of what went wrong.
QString sqlState(short type, const QVariant& handle) {
    using GetDiagRec =
        short (*)(short, void*, short, unsigned char*, int*, unsigned char*, short, short*);
    static const GetDiagRec get =
        driverManager() == nullptr
            ? nullptr
            : reinterpret_cast<GetDiagRec>(dlsym(driverManager(), "SQLGetDiagRec"));
    void* h = rawHandle(handle);
    if (get == nullptr || h == nullptr) return {};
    unsigned char state[6] = {};
    int native = 0;
    unsigned char text[8];
    short length = 0;
    const short rc = get(type, h, 1, state, &native, text, sizeof text, &length);
    if (rc != 0 && rc != 1) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(state), 5);
}

// Whether the driver finds its connection gone (ODBC's
// SQL_ATTR_CONNECTION_DEAD), asked after a statement failed. The driver
// manager is in the process already, loaded by Qt's driver.
bool connectionDead(const QSqlDatabase& db) {
    using GetConnectAttr = short (*)(void*, int, void*, int, int*);
    static const GetConnectAttr get =
        driverManager() == nullptr
            ? nullptr
            : reinterpret_cast<GetConnectAttr>(dlsym(driverManager(), "SQLGetConnectAttr"));
    void* connection = rawHandle(db.driver() != nullptr ? db.driver()->handle() : QVariant());
    if (get == nullptr || connection == nullptr) return false;
    constexpr int kConnectionDead = 1209;  // SQL_ATTR_CONNECTION_DEAD
    unsigned int dead = 0;
    const short rc = get(connection, kConnectionDead, &dead, 0, nullptr);
    return (rc == 0 || rc == 1) && dead == 1;  // SQL_SUCCESS(_WITH_INFO), SQL_CD_TRUE
}

// A value of odbc.ini or odbcinst.ini, as the driver manager's installer
// library reads them (the user's file, then the system's); empty when there
// is none or the library is missing.
QString profileValue(const QString& section, const char* key, const char* file) {
    using GetProfile = int (*)(const char*, const char*, const char*, char*, int, const char*);
    static void* const lib = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
    static const GetProfile get =
        lib == nullptr ? nullptr
                       : reinterpret_cast<GetProfile>(dlsym(lib, "SQLGetPrivateProfileString"));
    if (get == nullptr || section.isEmpty()) return {};
    char value[4096] = {};
    const QByteArray name = section.toUtf8();
    const int n = get(name.constData(), key, "", value, sizeof value, file);
    return n > 0 ? QString::fromUtf8(value).trimmed() : QString();
}

QString unbraced(const QString& value) {
    const QString v = value.trimmed();
    return v.size() >= 2 && v.startsWith(u'{') && v.endsWith(u'}') ? v.mid(1, v.size() - 2) : v;
}

// The SQLite file behind an ODBC address whose driver is SQLite's: its
// Database key, or its data source's in odbc.ini; empty for another driver.
// Keys of the text win over the data source's, as the driver reads them.
QString sqliteFileOf(const QString& odbc) {
    QString driver;
    QString database;
    QString dsn;
    for (const auto& [k, v] : odbcPairs(odbc)) {
        const QString key = k.trimmed().toUpper();
        if (key == QLatin1String("DRIVER")) driver = unbraced(v);
        if (key == QLatin1String("DATABASE")) database = unbraced(v);
        if (key == QLatin1String("DSN")) dsn = unbraced(v);
    }
    if (driver.isEmpty()) driver = profileValue(dsn, "Driver", "ODBC.INI");
    if (database.isEmpty()) database = profileValue(dsn, "Database", "ODBC.INI");
    // A driver is named as registered in odbcinst.ini, or by its library.
    const QString library = profileValue(driver, "Driver", "ODBCINST.INI");
    const bool sqlite = driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) ||
                        library.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
    return sqlite ? database : QString();
}

// The statement without its comments, which the server does not need and
// some drivers read markers in.
std::string withoutComments(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();) {
        const char ch = sql[i];
        if (ch == '\'' || ch == '"') {
            std::size_t end = i + 1;
            while (end < sql.size() && sql[end] != ch) ++end;
            end = std::min(end + 1, sql.size());
            out.append(sql, i, end - i);
            i = end;
        } else if (ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string::npos ? sql.size() : end;
        } else if (ch == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
            out += ' ';
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

class OdbcSession;

class OdbcStatement final : public PreparedStatement {
public:
    OdbcStatement(OdbcSession& session, const SqlText& sql);
    ~OdbcStatement() override = default;

    void bindNull(std::size_t param) override { values_[param] = QVariant(); }
    void bindText(std::size_t param, std::string_view utf8) override {
        values_[param] = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    void bindInteger(std::size_t param, std::int64_t value) override {
        values_[param] = static_cast<qlonglong>(value);
    }
    void bindReal(std::size_t param, double value) override { values_[param] = value; }
    void bindDateTime(std::size_t param, datetime::DayCount value) override;

    void execute(std::size_t rowLimit) override;
    bool next() override;
    void release() noexcept override {
        // The current row is held already; the driver's cursor goes.
        if (active_) query_.finish();
        active_ = false;
    }
    void close() noexcept override {
        release();
        row_.clear();
        onRow_ = false;
    }
    std::int64_t rowsChanged() override { return changed_; }

    std::size_t columnCount() override { return static_cast<std::size_t>(record_.count()); }
    QString columnName(std::size_t column) override {
        return record_.fieldName(static_cast<int>(column));
    }
    FieldType columnType(std::size_t column) override {
        const int type = record_.field(static_cast<int>(column)).metaType().id();
        switch (numberKind(type)) {
            case CellKind::Integer:
                return FieldType::Integer;
            case CellKind::Real:
                return FieldType::Float;
            default:
                break;
        }
        return type == QMetaType::QDateTime || type == QMetaType::QDate ? FieldType::DateTime
                                                                        : FieldType::String;
    }

    CellKind kind(std::size_t column) override {
        const QVariant& v = cell(column);
        if (v.isNull()) return CellKind::Null;
        // A flag the driver hands over as a boolean is the integer it holds.
        if (v.metaType().id() == QMetaType::Bool) return CellKind::Integer;
        return numberKind(v.metaType().id());
    }
    std::string_view text(std::size_t column) override {
        const QVariant& v = cell(column);
        if (v.isNull()) return {};
        if (v.metaType().id() == QMetaType::QDateTime) {
            scratch_ = datetime::toStoreText8(datetime::fromQDateTime(v.toDateTime()));
        } else if (v.metaType().id() == QMetaType::Double) {
            scratch_ = QString::number(v.toDouble(), 'g', 15).toStdString();
        } else {
            scratch_ = v.toString().toUtf8().toStdString();
        }
        return scratch_;
    }
    std::int64_t integer(std::size_t column) override {
        const QVariant& v = cell(column);
        bool ok = false;
        const qlonglong i = v.toLongLong(&ok);
        return ok ? i : static_cast<std::int64_t>(v.toDouble());
    }
    double real(std::size_t column) override { return cell(column).toDouble(); }
    datetime::DayCount dateTime(std::size_t column) override {
        const QVariant& v = cell(column);
        switch (v.metaType().id()) {
            case QMetaType::QDateTime:
                return datetime::fromQDateTime(v.toDateTime());
            case QMetaType::QDate:
                return datetime::fromQDateTime(v.toDate().startOfDay());
            default: {
                const QString t = v.toString().trimmed();
                // A timestamp with a zone or microseconds, as some drivers give it as text.
                if (t.size() > 19 && (t[10] == u' ' || t[10] == u'T')) {
                    return datetime::fromPostgresText(t.toUtf8().toStdString());
                }
                return datetime::fromStoreText(t);
            }
        }
    }

private:
    const QVariant& cell(std::size_t column) const {
        static const QVariant null;
        return onRow_ && column < row_.size() ? row_[column] : null;
    }

    OdbcSession& s_;
    QSqlQuery query_;
    std::vector<std::size_t> markers_;  // each '?' in order: the parameter it stands for
    std::vector<QVariant> values_;      // by parameter
    std::vector<QVariant> row_;         // the current row, held so it outlives the cursor
    QSqlRecord record_;
    std::string scratch_;
    std::int64_t changed_ = 0;
    bool active_ = false;  // the driver's cursor is open
    bool onRow_ = false;
};

class OdbcSession final : public Session {
public:
    OdbcSession(QString name, QString secret) : name_(std::move(name)), secret_(std::move(secret)) {
        db_ = QSqlDatabase::database(name_, false);
    }
    ~OdbcSession() override {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }

    Backend backend() const noexcept override { return Backend::Odbc; }
    const Capabilities& capabilities() const noexcept override { return capabilities_; }
    bool alive() noexcept override { return !lost_ && db_.isOpen(); }
    // A session the server dropped has no transaction left.
    bool inTransaction() noexcept override { return !lost_ && transaction_ != Transaction::None; }

    void begin(const QString& component) override {
        if (capabilities_.immediateBegin) {
            // SQLite's own begin takes the write lock at once; the driver's
            // would begin a deferred transaction.
            run(QStringLiteral("BEGIN IMMEDIATE"));
            transaction_ = Transaction::ByStatement;
            return;
        }
        if (!db_.transaction()) throw failure(db_.lastError());
        transaction_ = Transaction::ByDriver;
        // The driver sends the begin with the first statement: a session
        // found gone there fails the begin.
        beginComponent_ = component;
    }
    void commit() override { end(true); }
    void rollback() override { end(false); }
    void execute(const QString& sql) override {
        run(sql);
        // A transaction begun or ended by a statement of the caller's.
        static const QRegularExpression begins(
            QStringLiteral("^\\s*(BEGIN|START\\s+TRANSACTION)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression ends(QStringLiteral("^\\s*(COMMIT|ROLLBACK|END)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (begins.match(sql).hasMatch()) transaction_ = Transaction::ByStatement;
        if (ends.match(sql).hasMatch() && transaction_ == Transaction::ByStatement) {
            transaction_ = Transaction::None;
        }
    }
    std::unique_ptr<PreparedStatement> prepare(const SqlText& sql, bool) override {
        return std::make_unique<OdbcStatement>(*this, sql);
    }
    void setTimeout(int seconds) override {
        // ODBC's own time-out needs the driver's statement handle; a
        // PostgreSQL server takes the setting as its own session does.
        if (capabilities_.dialect == Dialect::Postgres) {
            run(QStringLiteral("SET statement_timeout = %1").arg(seconds * 1000));
        }
    }
    bool concurrentReads() const noexcept override { return false; }
    std::uint64_t rowsReceived() const noexcept override { return rows_; }
    void countRow() noexcept { ++rows_; }

    // ---- for the statements and the opening ----
    [[nodiscard]] QSqlDatabase& database() noexcept { return db_; }
    // A failure of a statement (its handle given) or of the connection.
    [[nodiscard]] Error failure(const QSqlError& e, const QVariant& statement = {}) {
        QString state = statement.isValid() ? sqlState(3, statement) : QString();
        if (state.isEmpty()) state = sqlState(2, db_.driver()->handle());
        if (state.startsWith(QLatin1String("08")) || e.type() == QSqlError::ConnectionError ||
            connectionDead(db_)) {
            lost_ = true;
        }
        QString component;
        if (lost_) component = beginComponent_;
        beginComponent_.clear();
        return Error(Error::Kind::Statement, cleanOdbcMessage(e, secret_),
                     state.isEmpty() ? e.nativeErrorCode() : state, component);
    }
    // A statement ran: a begin sent with it went through.
    void ran() noexcept { beginComponent_.clear(); }
    void run(const QString& sql) {
        QSqlQuery q(db_);
        if (!q.exec(sql)) throw failure(q.lastError(), q.result()->handle());
    }
    void learn(const QString& address);

private:
    enum class Transaction { None, ByDriver, ByStatement };

    // A refused commit may leave the transaction open (SQLite keeps it when
    // a deferred key fails), so it is ended only once the commit went
    // through; the rollback that follows ends it in any case.
    void end(bool commit) {
        beginComponent_.clear();
        const Transaction t = transaction_;
        if (!commit) transaction_ = Transaction::None;
        if (t == Transaction::ByDriver) {
            if (!(commit ? db_.commit() : db_.rollback())) throw failure(db_.lastError());
        } else {
            run(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        }
        transaction_ = Transaction::None;
    }
    // A statement of the probes at open, with positional values; its first
    // column of its first row, or an invalid QVariant when it failed.
    QVariant probe(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) return {};
        for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(int(i), values[i]);
        if (!q.exec()) return {};
        if (!q.isSelect()) return QVariant(true);
        return q.next() ? q.value(0) : QVariant(QString());
    }

    QString name_;
    QString secret_;
    QSqlDatabase db_;
    Capabilities capabilities_;
    Transaction transaction_ = Transaction::None;
    QString beginComponent_;  // of a begin the driver has not sent yet
    bool lost_ = false;
    std::uint64_t rows_ = 0;
};

// ---- OdbcStatement ----

OdbcStatement::OdbcStatement(OdbcSession& session, const SqlText& sql)
    : s_(session), query_(session.database()), values_(sql.paramCount()) {
    const std::string text = sql.rewritten([&](std::size_t param, std::size_t) {
        markers_.push_back(param);
        return std::string("?");
    });
    query_.setForwardOnly(true);
    if (!query_.prepare(QString::fromStdString(withoutComments(text)))) {
        throw s_.failure(query_.lastError());
    }
}

void OdbcStatement::bindDateTime(std::size_t param, datetime::DayCount value) {
    if (s_.capabilities().nativeDateTimes) {
        values_[param] = datetime::toQDateTime(value);
    } else {
        values_[param] = datetime::toStoreText(value);
    }
}

void OdbcStatement::execute(std::size_t) {
    close();
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        const QVariant& v = values_[markers_[i]];
        // A null goes as a null of text, which every driver takes for any column.
        query_.bindValue(static_cast<int>(i),
                         v.isValid() ? v : QVariant(QMetaType::fromType<QString>()));
    }
    if (!query_.exec()) {
        const Error e = s_.failure(query_.lastError(), query_.result()->handle());
        query_.finish();
        throw e;
    }
    s_.ran();
    changed_ = 0;
    if (query_.isSelect()) {
        record_ = query_.record();
        active_ = true;
    } else {
        changed_ = query_.numRowsAffected();
        query_.finish();
    }
}

bool OdbcStatement::next() {
    onRow_ = false;
    if (!active_) return false;
    if (!query_.next()) {
        const QSqlError e = query_.lastError();
        release();
        if (e.isValid()) throw s_.failure(e, query_.result()->handle());
        return false;
    }
    row_.resize(static_cast<std::size_t>(record_.count()));
    for (int i = 0; i < record_.count(); ++i) row_[std::size_t(i)] = query_.value(i);
    s_.countRow();
    onRow_ = true;
    return true;
}

// ---- what the server can do ----

void OdbcSession::learn(const QString& address) {
    const auto refuse = [&](const QString& why) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("the store %1 cannot be used: %2").arg(address, why));
    };
    const QSqlDriver* driver = db_.driver();
    if (!driver->hasFeature(QSqlDriver::PreparedQueries) ||
        !driver->hasFeature(QSqlDriver::PositionalPlaceholders)) {
        refuse(QStringLiteral("its ODBC driver cannot run statements with parameters"));
    }
    if (!driver->hasFeature(QSqlDriver::Transactions)) {
        refuse(
            QStringLiteral("its ODBC driver has no transactions; a password change is "
                           "written whole or not at all"));
    }
    Capabilities& c = capabilities_;
    // Whose SQL: the server's name, as the driver reports it (SQL_DBMS_NAME).
    switch (driver->dbmsType()) {
        case QSqlDriver::SQLite:
            c.dialect = Dialect::Sqlite;
            break;
        case QSqlDriver::PostgreSQL:
            c.dialect = Dialect::Postgres;
            break;
        default:
            // Qt's driver does not know SQLite's name; SQLite tells its version.
            c.dialect = probe(QStringLiteral("SELECT sqlite_version()")).isValid() ? Dialect::Sqlite
                                                                                   : Dialect::Other;
            break;
    }
    // The probes below are asked only where they may be answered: the
    // driver complains of every statement refused.
    c.serverClock =
        c.dialect != Dialect::Sqlite &&
        probe(QStringLiteral("SELECT %1").arg(serverClockExpression(c))).metaType().id() ==
            QMetaType::QDateTime;

    // The schema's probes need its operator table; a store without it has
    // nothing to serve until the schema tool has made it.
    if (!probe(QStringLiteral("SELECT COUNT(*) FROM OPERADOR")).isValid()) {
        c.immediateBegin = c.dialect == Dialect::Sqlite;
        c.rowLocks = c.dialect == Dialect::Postgres;
        return;
    }
    // PostgreSQL has row locks; asking would wait behind a table lock held
    // elsewhere. Another server is asked.
    c.rowLocks =
        c.dialect == Dialect::Postgres ||
        (c.dialect == Dialect::Other &&
         probe(QStringLiteral("SELECT CDOPERADOR FROM OPERADOR WHERE 1 = 0 FOR UPDATE")).isValid());
    // SQLite's begin takes the write lock at once; asking would wait for it.
    if (c.dialect == Dialect::Sqlite) {
        c.immediateBegin = true;
    } else if (!c.rowLocks && c.dialect == Dialect::Other) {
        c.immediateBegin = probe(QStringLiteral("BEGIN IMMEDIATE")).isValid();
        if (c.immediateBegin) run(QStringLiteral("ROLLBACK"));
    }
    if (!c.rowLocks && !c.immediateBegin) {
        refuse(
            QStringLiteral("the server locks neither rows (SELECT ... FOR UPDATE) nor the "
                           "store when a transaction begins (BEGIN IMMEDIATE), so two "
                           "terminals could change one password at once"));
    }
    QSqlQuery columns(db_);
    if (columns.exec(QStringLiteral("SELECT DTULTATUSENH FROM OPERADOR WHERE 1 = 0"))) {
        const int type = columns.record().field(0).metaType().id();
        c.nativeDateTimes = type == QMetaType::QDateTime || type == QMetaType::QDate;
    }

    // Operator codes must compare as CHAR does, trailing blanks not counting:
    // a code typed with a blank after it is the same operator, never another
    // one. Asked with bound values, as the module asks, of a code the store
    // holds, or of one made for the question in a transaction rolled back.
    QString code = probe(QStringLiteral("SELECT MIN(CDOPERADOR) FROM OPERADOR")).toString();
    bool made = false;
    if (code.trimmed().isEmpty()) {
        code = QStringLiteral("~cs%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10,
                                           QLatin1Char('0'));
        begin({});
        made = probe(QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR) VALUES (?)"),
                     QVariantList{QVariant(code)})
                   .isValid();
        if (!made) {
            rollback();
            return;  // no operators, and none may be made: there is nothing to compare
        }
    }
    code = code.trimmed();
    const QVariant padded =
        probe(QStringLiteral("SELECT COUNT(*) FROM OPERADOR WHERE CDOPERADOR = ?"),
              QVariantList{QVariant(QString(code + QStringLiteral("   ")))});
    c.emptyStringIsNull = probe(QStringLiteral("SELECT COUNT(*) FROM OPERADOR WHERE CDOPERADOR = ? "
                                               "AND CAST(? AS VARCHAR(1)) IS NULL"),
                                QVariantList{QVariant(code), QVariant(QString(QLatin1String("")))})
                              .toInt() > 0;
    if (made) rollback();
    if (padded.toInt() < 1) {
        refuse(
            QStringLiteral("operator codes that differ in trailing blanks are different "
                           "operators to it (CDOPERADOR must compare as CHAR(12) does)"));
    }
}

}  // namespace

std::unique_ptr<Session> openOdbcSession(const ConnectionString& address,
                                         const OpenOptions& options) {
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("controlesenha-odbc-%1").arg(serial.fetch_add(1));
    const QString where = address.redacted();
    QString password;
    bool named = false;  // a driver or a server is named: the text goes to the driver whole
    QString dsn;
    for (const auto& [k, v] : odbcPairs(address.odbc)) {
        const QString key = k.toUpper();
        if (key == QLatin1String("PWD") || key == QLatin1String("PASSWORD")) password = v;
        if (key == QLatin1String("DRIVER") || key == QLatin1String("SERVER") ||
            key == QLatin1String("FILEDSN")) {
            named = true;
        }
        if (key == QLatin1String("DSN")) dsn = v;
    }
    if (!named && dsn.isEmpty()) {
        throw Error(Error::Kind::Connection,
                    QStringLiteral("malformed connection string: an ODBC connection string "
                                   "names a DSN or a Driver"));
    }
    // SQLite's driver would create a missing file and run its journal-mode
    // setting on whatever file it is given: the file is checked first, as a
    // store opened without ODBC is.
    if (const QString file = sqliteFileOf(address.odbc); !file.isEmpty()) {
        prepareSqliteStoreFile(file, options);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            throw Error(Error::Kind::Connection,
                        QStringLiteral("cannot connect to %1: Qt's ODBC driver cannot be loaded "
                                       "(install the libqt6sql6-odbc package)")
                            .arg(where));
        }
        // Qt puts "DSN=" before a text that names no driver or server.
        QString text = address.odbc;
        if (!named && text.contains(u'=')) {
            text = text.trimmed();
            text.remove(QRegularExpression(QStringLiteral("^DSN\\s*=\\s*"),
                                           QRegularExpression::CaseInsensitiveOption));
        }
        db.setDatabaseName(text);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    }
    auto session = std::make_unique<OdbcSession>(name, password);
    if (!session->database().open()) {
        const QString why = cleanOdbcMessage(session->database().lastError(), password);
        throw Error(Error::Kind::Connection,
                    QStringLiteral("cannot connect to %1: %2").arg(where, why));
    }
    session->learn(where);
    return session;
}

}  // namespace cs::store

// The module's one entry, looked up by name by the store (OdbcModule.cpp).
extern "C" __attribute__((visibility("default"))) cs::store::Session* cs_store_open_odbc_session(
    const cs::store::ConnectionString& address, const cs::store::OpenOptions& options) {
    return cs::store::openOdbcSession(address, options).release();
}
