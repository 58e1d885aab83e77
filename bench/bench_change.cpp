// A whole password change as the form makes it (the history rows the depth
// compares, the verdict with the password in use, the update and the
// commit), and how the history read and the verdict grow with the history,
// on both stores, beside the same statements run through the raw client
// library (SQLite's C interface, libpq) in the same process: the same reads,
// and on PostgreSQL the begin sent with the first write, as ours is.
//
//   bench_change [--dir DIR] [--pg URL] [--stores sqlite,postgresql] [--only whole|growth]
//                [--changes N] [--rounds N] [--sizes 10,100,1000,10000]
//
// The SQLite stores are built once in DIR (default: the temporary folder) and
// reused. The PostgreSQL part runs when a server is named (--pg, or
// CONTROLESENHA_TEST_PG as tools/with-postgres.sh sets it), in a database of
// its own that is dropped at the end. Every figure is a wall time: the
// server's work is part of a call on PostgreSQL. Passwords are new at every
// run, so a second run on the same store is refused nothing; operator codes
// stay within 12 characters at every history size.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BigStore.h"
#include "bench/Measure.h"
#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "service/Operations.h"
#include "service/Srv_rev00015.h"
#include "store/Schema.h"

using namespace cs;
using namespace cs::bench;

namespace {

// Local wall-clock time as "YYYY-MM-DD HH:MM:SS.000", with the milliseconds always written as
// zero. Each raw change takes one value from it, so the update's date and the history row's date
// match.
std::string nowText() {
    char now[32];
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S.000", &local);
    return now;
}

// ASCII-only upper case: only the bytes a to z change, and every other byte passes through
// unchanged. This makes "s" and "S" both pass the group flag test.
std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// What both raw sides share: the verdict's rules over what the statements read.
struct PolicyRow {
    // Set only when the policy row's flag column reads exactly "S". Any other value, or no policy
    // row, makes the verdict return "OK" straight away.
    bool control = false;
    std::string picture;
    // Read as a number and used twice: as the walk's stop count and, rounded up, as the row limit.
    // Zero or below skips the history entirely.
    double depth = 0;
};

// "OK" or the failed rule, as the verdict decides before the history.
std::string pictureVerdict(const std::string& picture, const std::string& password) {
    // An empty picture, as EmptyString judges it, passes at once. Otherwise the length from
    // Tamanho_Senha, taken on the trimmed picture cut to 255 characters, is checked first against
    // the trimmed password's size, so it wins over the other rule. Then "ERRO" results when
    // Ver_Mask gives a nonzero value for "[M" or "[N" and Valida_Caracter's value for "L" or "N"
    // falls below it.
    if (host::EmptyString(picture)) return "OK";
    using M = service::TrdmControleSenha;
    const std::int32_t m = M::Ver_Mask(picture, "[M");
    const std::int32_t u = M::Valida_Caracter(password, "L");
    const std::int32_t n = M::Ver_Mask(picture, "[N");
    const std::int32_t d = M::Valida_Caracter(password, "N");
    const std::int32_t l = M::Tamanho_Senha(host::Trim(picture).substr(0, 255));
    if (static_cast<std::size_t>(l) > host::Trim(password).size()) return "ERRO_TAMANHO";
    if ((m != 0 && u < m) || (n != 0 && d < n)) return "ERRO";
    return "OK";
}

// The raw side of one store: the data module's own statement texts.
class Raw {
public:
    // Each store's raw side answers the four calls the benchmark times against the module's
    // functions. They return counts or statuses, so the caller can check that real work happened.
    virtual ~Raw() = default;
    // Every row of the operator's history; the number of rows.
    virtual std::size_t history(const std::string& code) = 0;
    // The newest `depth` rows, as a confirmation reads them; the number of rows.
    virtual std::size_t newest(const std::string& code, int depth) = 0;
    // The verdict's statements and rules (the password in use, then the
    // newest rows); its status.
    virtual std::string verdict(const std::string& code, const std::string& password) = 0;
    // The update and the history insert in one transaction.
    virtual void change(const std::string& code, const std::string& encoded, const std::string& web,
                        const std::string& replaced) = 0;

protected:
    // The Criptografa is held by reference, so it must outlive the raw side. main keeps it in
    // World for the whole run.
    explicit Raw(const host::Criptografa& crypto) : crypto_(crypto) {}
    // Compares the newest rows (given one at a time by next) with both encodings.
    template <class Next>
    std::string walk(const std::string& password, const std::string& inUse, double depth,
                     Next next) {
        // The password is encoded both ways once per call. If the password in use matches either
        // encoding, ERRO_REPETE returns before any history row is pulled. Rows then come from next
        // until it returns false or the counter reaches depth. A depth of 10 with 25 rows stops
        // after the tenth. A depth of 2.5 never equals the counter, so the loop ends when next
        // runs out, which the rounded-up limit sets at 3 rows.
        const std::string current = crypto_.CriptoPlus(password);
        const std::string legacy = crypto_.Cripto(password, host::Criptografa::kLegacyKey);
        if (inUse == current || inUse == legacy) return "ERRO_REPETE";
        std::string stored;
        for (int counter = 1; next(stored); ++counter) {
            if (stored == current || stored == legacy) return "ERRO_REPETE";
            if (counter == depth) break;
        }
        return "OK";
    }
    const host::Criptografa& crypto_;
};

// ---- SQLite ----

class RawSqlite final : public Raw {
public:
    // Opens a second connection of its own to the same file, apart from the module's, read-write
    // and without create, so a missing store throws here. Every statement is prepared once from
    // the module's own texts, so the timed calls only bind, step and reset.
    RawSqlite(const QString& path, const service::TrdmControleSenha& rdm,
              const host::Criptografa& crypto)
        : Raw(crypto) {
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                              nullptr));
        // The session the module prepares.
        for (const char* sql : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
        }
        history_ = prepare(rdm.adqControlSenha.sql());
        newest_ = prepare(rdm.newestPasswords.sql());
        inUse_ = prepare(rdm.operatorRow.sql());
        param_ = prepare(rdm.adqParamSenha.sql());
        group_ = prepare(rdm.adqGrupo_CtrlSen.sql());
        update_ = prepare(rdm.acmUpdSenhaOperador.sql());
        insert_ = prepare(rdm.acmInsControlSenha.sql());
    }
    // The statements are finalized before the connection closes. Otherwise sqlite3_close_v2 would
    // hold the connection open until they were.
    ~RawSqlite() override {
        for (sqlite3_stmt* s : {history_, newest_, inUse_, param_, group_, update_, insert_}) {
            sqlite3_finalize(s);
        }
        sqlite3_close_v2(db_);
    }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Binds the code to the first parameter and steps to the end, copying all three text columns
    // of each row, so the figure includes reading the values and not only stepping. The reset
    // rewinds the statement for the next call; the binding stays.
    std::size_t history(const std::string& code) override {
        bind(history_, 1, code);
        std::vector<std::array<std::string, 3>> rows;
        while (sqlite3_step(history_) == SQLITE_ROW) {
            rows.push_back({text(history_, 0), text(history_, 1), text(history_, 2)});
        }
        sqlite3_reset(history_);
        return rows.size();
    }

    // Works like history, but the limit is bound as text in the second parameter. The count can be
    // below depth when the operator has fewer rows, and is zero for an unknown operator, which
    // wholeChange treats as an error.
    std::size_t newest(const std::string& code, int depth) override {
        bind(newest_, 1, code);
        bind(newest_, 2, std::to_string(depth));
        std::vector<std::array<std::string, 3>> rows;
        while (sqlite3_step(newest_) == SQLITE_ROW) {
            rows.push_back({text(newest_, 0), text(newest_, 1), text(newest_, 2)});
        }
        sqlite3_reset(newest_);
        return rows.size();
    }

    // Follows the verdict's order: the policy row, then the operator's group flag, then the
    // picture rules, then, only for a positive depth, the password in use and the newest rows.
    // Each early "OK" skips every later statement, so with control off only one statement runs.
    std::string verdict(const std::string& code, const std::string& password) override {
        PolicyRow p;
        // The policy statement takes no parameters. Only its first row is read: column 6 is the
        // flag, 3 the picture and 2 the depth.
        if (sqlite3_step(param_) == SQLITE_ROW) {
            p.control = text(param_, 6) == "S";
            p.picture = text(param_, 3);
            p.depth = sqlite3_column_double(param_, 2);
        }
        // The reset comes before any early return, so the next call starts from the first row
        // again.
        sqlite3_reset(param_);
        if (!p.control) return "OK";
        bind(group_, 1, code);
        std::string flag;
        if (sqlite3_step(group_) == SQLITE_ROW) flag = text(group_, 0);
        sqlite3_reset(group_);
        // A missing group row or an empty flag passes, as does any flag other than s or S.
        if (host::EmptyString(flag) || upper(flag) != "S") return "OK";
        if (const std::string s = pictureVerdict(p.picture, password); s != "OK") return s;

        // A depth of zero or below ends with "OK" before the history is read.
        if (p.depth <= 0) return "OK";
        bind(inUse_, 1, code);
        std::string inUse;
        // The password in use is column 1 of the operator row. An operator without a row is
        // compared against an empty string.
        if (sqlite3_step(inUse_) == SQLITE_ROW) inUse = text(inUse_, 1);
        sqlite3_reset(inUse_);
        bind(newest_, 1, code);
        // The limit is the depth rounded up: 10 stays 10 and 2.5 becomes 3. This way the statement
        // never returns fewer rows than walk may compare.
        bind(newest_, 2, std::to_string(static_cast<long>(std::ceil(p.depth))));
        // Each call steps once and hands over column 2. SQLITE_DONE, or any other non-row code,
        // ends the walk.
        const std::string status = walk(password, inUse, p.depth, [&](std::string& stored) {
            if (sqlite3_step(newest_) != SQLITE_ROW) return false;
            stored = text(newest_, 2);
            return true;
        });
        // The reset also runs when walk stopped early with rows left, so the statement is not left
        // mid-read for the next call.
        sqlite3_reset(newest_);
        return status;
    }

    void change(const std::string& code, const std::string& encoded, const std::string& web,
                const std::string& replaced) override {
        const std::string now = nowText();
        // BEGIN IMMEDIATE takes the write lock before the update, so the transaction cannot fail
        // later when upgrading a read lock. The busy timeout covers the wait for the lock.
        check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        // The parameters go in order: the encoded password, "A", the time, the web value, and the
        // operator code last, which the statement's WHERE uses.
        bind(update_, 1, encoded);
        bind(update_, 2, "A");
        bind(update_, 3, now);
        bind(update_, 4, web);
        bind(update_, 5, code);
        check(sqlite3_step(update_), SQLITE_DONE);
        sqlite3_reset(update_);
        // The history row gets the code, the same time as the update, the replaced value and "I".
        bind(insert_, 1, code);
        bind(insert_, 2, now);
        bind(insert_, 3, replaced);
        bind(insert_, 4, "I");
        check(sqlite3_step(insert_), SQLITE_DONE);
        sqlite3_reset(insert_);
        // Any failed step above throws before this COMMIT.
        check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
    }

private:
    // Throws with the connection's last message on any code other than want. Most calls want
    // SQLITE_OK; a finished write step wants SQLITE_DONE.
    void check(int rc, int want = SQLITE_OK) {
        if (rc != want) throw std::runtime_error(std::string("raw SQLite: ") + sqlite3_errmsg(db_));
    }
    // Prepares from the UTF-8 bytes with their exact length. SQLITE_PREPARE_PERSISTENT marks the
    // statement as kept for many uses. Only the first statement in the text is compiled.
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                                 SQLITE_PREPARE_PERSISTENT, &s, nullptr));
        return s;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of
    // std::to_string can be bound.
    void bind(sqlite3_stmt* s, int i, const std::string& v) {
        check(sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    // A NULL column gives an empty string. The length comes from sqlite3_column_bytes, called
    // after sqlite3_column_text, so no strlen is needed and zero bytes are kept.
    static std::string text(sqlite3_stmt* s, int col) {
        const auto* p = sqlite3_column_text(s, col);
        return p == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(p),
                                          static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
    }

    // The connection and seven statements are all owned here. Copying is deleted, so each is
    // finalized and closed exactly once.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* history_ = nullptr;
    sqlite3_stmt* newest_ = nullptr;
    sqlite3_stmt* inUse_ = nullptr;
    sqlite3_stmt* param_ = nullptr;
    sqlite3_stmt* group_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

// A plain connection for building and checking a store, with no prepared statements and no module
// session.
class SqliteFile {
public:
    // Opens read-write without create, so a missing file throws with SQLite's message.
    explicit SqliteFile(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
        }
    }
    ~SqliteFile() { sqlite3_close_v2(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    // Runs one or more statements. SQLite's allocated error text is copied into why before
    // sqlite3_free releases it.
    void exec(const std::string& sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string why = msg != nullptr ? msg : "?";
            sqlite3_free(msg);
            throw std::runtime_error("store: " + why);
        }
    }
    // Returns the first column of the first row, or -1 when the statement fails to prepare or
    // yields no row. A broken store therefore never matches an expected count of zero or more.
    long long count(const char* sql) {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            n = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

// ---- PostgreSQL ----

class Pg {
public:
    // On a failed connect the handle is finished before throwing with libpq's message. A working
    // connection gets client_min_messages set so notices below warning stay out of the output,
    // such as the one DROP DATABASE IF EXISTS gives for a missing database.
    explicit Pg(const std::string& url) : c_(PQconnectdb(url.c_str())), owned_(true) {
        if (PQstatus(c_) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(c_);
            PQfinish(c_);
            throw std::runtime_error("libpq: " + why);
        }
        exec("SET client_min_messages = warning");
    }
    // Another's connection, used between its calls.
    explicit Pg(PGconn* shared) : c_(shared), owned_(false) {}
    // Only an owned connection is finished. A shared one belongs to the module, which must outlive
    // this object.
    ~Pg() {
        if (owned_) PQfinish(c_);
    }
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    // The error text is copied before PQclear frees the result. Both a command and a row-returning
    // statement count as success.
    void exec(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        const ExecStatusType st = PQresultStatus(r);
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            throw std::runtime_error("libpq: " + why);
        }
    }
    // No parameter types are declared, so the server infers them from the text.
    void prepare(const char* name, const std::string& sql) {
        PGresult* r = PQprepare(c_, name, sql.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw std::runtime_error("libpq: " + why);
    }
    // BEGIN and a prepared statement sent together, one wait for both, as
    // the module's store sends a begin with the statement after it.
    void beginWith(const char* name, std::initializer_list<const char*> values) {
        // In pipeline mode libpq queues BEGIN, the prepared statement and a sync, then the results
        // are read in one wait. Each query's results end with a null from PQgetResult; the loop
        // reads past these until the sync result, or gives up after eight nulls. Only the first
        // failing status's message is kept. Pipeline mode is left before any throw, and on success
        // the transaction stays open for the calls that follow.
        const std::vector<const char*> v(values);
        if (PQenterPipelineMode(c_) == 0 ||
            PQsendQueryParams(c_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 0 ||
            PQsendQueryPrepared(c_, name, static_cast<int>(v.size()), v.data(), nullptr, nullptr,
                                0) == 0 ||
            PQpipelineSync(c_) == 0) {
            throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(c_));
        }
        std::string why;
        for (int ends = 0; ends < 8;) {
            PGresult* r = PQgetResult(c_);
            if (r == nullptr) {
                ++ends;
                continue;
            }
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_SYNC &&
                why.empty()) {
                why = PQresultErrorMessage(r);
            }
            PQclear(r);
            if (st == PGRES_PIPELINE_SYNC) break;
        }
        PQexitPipelineMode(c_);
        if (!why.empty()) throw std::runtime_error("libpq: " + why);
    }
    // A prepared statement's whole result; the caller clears it.
    PGresult* run(const char* name, std::initializer_list<const char*> values) {
        // Sends text parameters and gets text results. On failure the result is cleared here and
        // the error thrown; on success the caller owns the result.
        const std::vector<const char*> v(values);
        PGresult* r =
            PQexecPrepared(c_, name, static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string why = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("libpq: " + why);
        }
        return r;
    }

private:
    // The connection, either owned or borrowed from the module.
    PGconn* c_;
    // Decides whether the destructor finishes the connection.
    bool owned_;
};

// The data module's texts with libpq's parameter markers.
std::string dollars(QString sql, std::initializer_list<const char*> names) {
    // Replaces each named parameter with $1, $2 and so on, numbered in the order the names are
    // given, which is the order run's values must follow. For {"P_CDOPERADOR", "P_LIMITE"},
    // ":P_CDOPERADOR" becomes "$1" and ":P_LIMITE" becomes "$2" wherever each appears. The \b
    // keeps a name from matching the start of a longer one.
    int n = 0;
    for (const char* name : names) {
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(QLatin1String(name))),
                    QStringLiteral("$%1").arg(++n));
    }
    return sql.toStdString();
}

class RawPostgres final : public Raw {
public:
    // On the data module's own connection: the same server process serves
    // both sides, so neither waits for a core the other does not.
    RawPostgres(service::TrdmControleSenha& rdm, const host::Criptografa& crypto)
        : Raw(crypto), pg_(rdm.adcControleSenha.postgresHandle()) {
        // The borrowed Pg requires this object to be destroyed before the module; main declares it
        // after the module, so it goes first. The seven names are prepared on that connection, and
        // the server refuses a name prepared twice in one session.
        pg_.prepare("history", dollars(rdm.adqControlSenha.sql(), {"P_CDOPERADOR"}));
        // The verdict reads the newest rows only: the baseline asks for no more.
        pg_.prepare("newest", dollars(rdm.newestPasswords.sql(), {"P_CDOPERADOR", "P_LIMITE"}));
        pg_.prepare("inUse", dollars(rdm.operatorRow.sql(), {"P_CDOPERADOR"}));
        // The policy statement has no parameters, so its text is sent unchanged.
        pg_.prepare("param", rdm.adqParamSenha.sql().toStdString());
        pg_.prepare("group", dollars(rdm.adqGrupo_CtrlSen.sql(), {"P_CDOPERADOR"}));
        pg_.prepare("update", dollars(rdm.acmUpdSenhaOperador.sql(),
                                      {"P_CDSENHOPER", "P_IDATUOPERADOR", "P_DTULTATUSENH",
                                       "P_CDSENHOPERWEB", "P_CDOPERADOR"}));
        pg_.prepare("insert",
                    dollars(rdm.acmInsControlSenha.sql(),
                            {"P_CDOPERADOR", "P_DTALTSENHA", "P_CDSENHALT", "P_IDATUCTRLSENHA"}));
    }

    // As on SQLite, all three columns of every row are copied out of the result before it is
    // freed, so the count reflects a full read.
    std::size_t history(const std::string& code) override {
        PGresult* r = pg_.run("history", {code.c_str()});
        std::vector<std::array<std::string, 3>> rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            rows.push_back({PQgetvalue(r, i, 0), PQgetvalue(r, i, 1), PQgetvalue(r, i, 2)});
        }
        PQclear(r);
        return rows.size();
    }

    // The limit travels as text, and the server converts it to the parameter's inferred type.
    std::size_t newest(const std::string& code, int depth) override {
        const std::string limit = std::to_string(depth);
        PGresult* r = pg_.run("newest", {code.c_str(), limit.c_str()});
        std::vector<std::array<std::string, 3>> rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            rows.push_back({PQgetvalue(r, i, 0), PQgetvalue(r, i, 1), PQgetvalue(r, i, 2)});
        }
        PQclear(r);
        return rows.size();
    }

    // Same steps and early returns as the SQLite verdict, with each statement one round trip. The
    // depth text goes through atof, so an empty or non-numeric value gives 0 and skips the
    // history.
    std::string verdict(const std::string& code, const std::string& password) override {
        PolicyRow p;
        PGresult* r = pg_.run("param", {});
        if (PQntuples(r) > 0) {
            p.control = std::string(PQgetvalue(r, 0, 6)) == "S";
            p.picture = PQgetvalue(r, 0, 3);
            p.depth = std::atof(PQgetvalue(r, 0, 2));
        }
        PQclear(r);
        if (!p.control) return "OK";
        r = pg_.run("group", {code.c_str()});
        // An empty result and a NULL flag both reach the test as an empty string, since PQgetvalue
        // gives "" for NULL.
        const std::string flag = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        if (host::EmptyString(flag) || upper(flag) != "S") return "OK";
        if (const std::string s = pictureVerdict(p.picture, password); s != "OK") return s;
        if (p.depth <= 0) return "OK";
        r = pg_.run("inUse", {code.c_str()});
        const std::string inUse = PQntuples(r) > 0 ? PQgetvalue(r, 0, 1) : "";
        PQclear(r);
        const std::string limit = std::to_string(static_cast<long>(std::ceil(p.depth)));
        // Same rounded-up limit as on SQLite. All rows arrive in one result, and the walk indexes
        // into it until the rows or the depth run out.
        r = pg_.run("newest", {code.c_str(), limit.c_str()});
        int row = 0;
        const std::string status = walk(password, inUse, p.depth, [&](std::string& stored) {
            if (row >= PQntuples(r)) return false;
            stored = PQgetvalue(r, row++, 2);
            return true;
        });
        PQclear(r);
        return status;
    }

    // The begin rides with the update in one round trip; the insert and COMMIT then take one each.
    // The same now is sent to both statements.
    void change(const std::string& code, const std::string& encoded, const std::string& web,
                const std::string& replaced) override {
        const std::string now = nowText();
        // The values follow the names given to dollars for "update", with the operator code last.
        pg_.beginWith("update", {encoded.c_str(), "A", now.c_str(), web.c_str(), code.c_str()});
        PQclear(pg_.run("insert", {code.c_str(), now.c_str(), replaced.c_str(), "I"}));
        pg_.exec("COMMIT");
    }

private:
    Pg pg_;
};

// A database of its own on the server, dropped when the object goes.
class PgDatabase {
public:
    // The database name carries the process id, e.g. csbench_4321 for process 4321, so runs in
    // separate processes do not collide. A short-lived admin connection creates it. The new URL is
    // the admin URL with its path swapped for the name, keeping everything else.
    explicit PgDatabase(const QString& adminUrl) : admin_(adminUrl) {
        name_ = QStringLiteral("csbench_%1").arg(QCoreApplication::applicationPid());
        Pg(admin_.toStdString()).exec("CREATE DATABASE " + name_.toStdString());
        QUrl u(admin_);
        u.setPath(QLatin1Char('/') + name_);
        url_ = u.toString();
    }
    // WITH (FORCE) ends any sessions still on the database. Errors are printed rather than thrown,
    // because a throwing destructor during unwinding would end the program.
    ~PgDatabase() {
        try {
            Pg(admin_.toStdString())
                .exec("DROP DATABASE IF EXISTS " + name_.toStdString() + " WITH (FORCE)");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_change: %s\n", e.what());
        }
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    [[nodiscard]] const QString& url() const { return url_; }

private:
    QString admin_;
    QString name_;
    QString url_;
};

// ---- the stores' contents ----

// Operators PREFIX00001... with `history` rows each; codes of at most 12 characters.
std::string code(const std::string& prefix, int n) {
    // The number is padded to five digits: prefix "OP" and 42 give "OP00042". Numbers above 99999
    // print more digits, and the 16-byte buffer cuts anything past 15 characters.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%05d", prefix.c_str(), n);
    return buf;
}

// The operators of one history size: G and the size in six digits, so that
// with the five of the operator's number a code is 12 characters at most, and
// no size's prefix begins another's.
std::string growthPrefix(int size) {
    // Size 100 gives "G000100", and its first operator is "G00010000001", 12 characters. Sizes of
    // a million or more widen the prefix past six digits.
    char buf[16];
    std::snprintf(buf, sizeof buf, "G%06d", size);
    return buf;
}

// One policy row with control on ('S') and picture 'XXXXXXXX[M1][N1]'. The benchmark's passwords,
// such as "Valida9Senha", are built to pass it.
const char* const kPolicy =
    "INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, "
    "NRERROSENHA, QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 10, 'XXXXXXXX[M1][N1]', 3, 10, 'S')";

// The schema, the caixa group with password control on, and the policy.
void seedPostgres(const QString& url) {
    {
        // The module's store code creates the schema. Its connection closes at the end of this
        // block, before libpq writes the rows.
        store::Connection c;
        c.setConnectionString(url);
        c.setCreateIfMissing(true);
        c.setConnected(true);
        store::createSchema(c);
    }
    // Group 1 has its control flag set to 'S', so every operator placed in it goes through the
    // whole verdict.
    Pg pg(url.toStdString());
    pg.exec(
        "INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, IDUTCTRSENOP) "
        "VALUES (1, 'Caixa', 'caixa', 'S')");
    pg.exec(kPolicy);
}

// Operators PREFIX00001 to PREFIX<count>, each with `rows` history rows, one
// an hour back from 2023-12-31 (none of them a benchmark password).
void addOperators(Pg& pg, const std::string& prefix, int count, int rows) {
    // Every later insert filters on the prefix, so each call touches only its own operators. "OP"
    // and the "G" prefixes do not overlap.
    const std::string mine = " WHERE CDOPERADOR LIKE '" + prefix + "%'";
    pg.exec(
        "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, "
        "DTULTATUSENH, IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, CDSENHAOPERWEB) "
        "SELECT '" +
        prefix +
        "' || lpad(n::text, 5, '0'), 'Operador ' || n, 'x', 'A', '2024-01-01 08:00', 'A', "
        "'2024-01-01 08:00', 'A', md5(n::text) FROM generate_series(1, " +
        std::to_string(count) + ") AS n");
    pg.exec(
        "INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) SELECT CDOPERADOR, 1, "
        "'S' FROM OPERADOR" +
        mine);
    pg.exec("INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) SELECT CDOPERADOR, '001' FROM OPERADOR" +
            mine);
    // Each operator gets rows k = 1 to rows, each k hours before 2023-12-31 00:00. With 100 rows
    // the newest is 2023-12-30 23:00 and the oldest 2023-12-26 20:00, all older than the
    // operators' 2024-01-01 date. Values are the first 20 hex digits of an md5 of code and k.
    pg.exec(
        "INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, IDATUCTRLSENHA) "
        "SELECT CDOPERADOR, timestamp '2023-12-31' - k * interval '1 hour', "
        "substr(md5(CDOPERADOR || k), 1, 20), 'I' FROM OPERADOR, generate_series(1, " +
        std::to_string(rows) + ") AS k" + mine);
}

// The growth store: `operators` operators for each history size.
void buildGrowthSqlite(const QString& path, const std::vector<int>& sizes, int operators) {
    // Expected history rows: with the default sizes and 8 operators, (10 + 100 + 1000 + 10000) × 8
    // = 88880 rows over 32 operators.
    long long rows = 0;
    for (int s : sizes) rows += static_cast<long long>(s) * operators;
    // The store is reused only when the total history rows, the operator count and the first
    // operator of the first size all match. The last check tells apart a store built with other
    // prefixes, or with the sizes in another order.
    if (QFile::exists(path)) {
        SqliteFile db(path);
        // Made by this version: its operators' codes are there.
        const std::string first = "SELECT COUNT(*) FROM OPERADOR WHERE CDOPERADOR = '" +
                                  code(growthPrefix(sizes.front()), 1) + "'";
        if (db.count("SELECT COUNT(*) FROM CONTROLSENHA") == rows &&
            db.count("SELECT COUNT(*) FROM OPERADOR") ==
                static_cast<long long>(sizes.size()) * operators &&
            db.count(first.c_str()) == 1) {
            return;
        }
    }
    // In every other case the file is removed and the store is made anew from the module's own
    // schema code.
    QFile::remove(path);
    {
        store::Connection c;
        c.setConnectionString(QStringLiteral("sqlite:") + path);
        c.setCreateIfMissing(true);
        c.setConnected(true);
        store::createSchema(c);
    }
    SqliteFile db(path);
    // WAL mode and a single transaction around every insert, so the rows are written once at
    // COMMIT.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("BEGIN");
    db.exec(
        "INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, IDUTCTRSENOP) "
        "VALUES (1, 'Caixa', 'caixa', 'S')");
    db.exec(kPolicy);
    for (int s : sizes) {
        const std::string prefix = growthPrefix(s);
        // substr('0000' || i, -5) keeps the last five characters, the same padding code() uses: 7
        // gives '00007', 12 gives '00012'.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(operators) +
                ") INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, "
                "DTULTATUSENH, IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, CDSENHAOPERWEB) "
                "SELECT '" +
                prefix +
                "' || substr('0000' || i, -5), 'Operador ' || i, 'x', 'A', "
                "'2024-01-01 08:00:00.000', 'A', '2024-01-01 08:00:00.000', 'A', 'w' FROM n");
        db.exec(
            "INSERT INTO OPERGRUPOP SELECT CDOPERADOR, 1, 'S' FROM OPERADOR WHERE "
            "CDOPERADOR LIKE '" +
            prefix + "%'");
        db.exec(
            "INSERT INTO FILIOPER SELECT CDOPERADOR, '001' FROM OPERADOR WHERE CDOPERADOR "
            "LIKE '" +
            prefix + "%'");
        // Each operator of this size gets s rows, i hours before 2023-12-31, each with 20 hex
        // characters from 10 random bytes. The %f format writes seconds with milliseconds.
        db.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
                std::to_string(s) +
                ") INSERT INTO CONTROLSENHA SELECT CDOPERADOR, "
                "strftime('%Y-%m-%d %H:%M:%f', '2023-12-31', '-' || i || ' hours'), "
                "substr(hex(randomblob(10)), 1, 20), 'I' FROM OPERADOR, k WHERE CDOPERADOR LIKE '" +
                prefix + "%'");
    }
    db.exec("COMMIT");
    // Gathers statistics for the query planner once the bulk rows are in.
    db.exec("ANALYZE");
}

// ---- the measurements ----

struct Options {
    QString dir;
    QString pg;
    // By default both stores and both measurements run; --stores and --only narrow them.
    bool sqlite = true;
    bool postgres = true;
    bool whole = true;
    bool growth = true;
    int changes = 300;
    int rounds = 200;
    std::vector<int> sizes = {10, 100, 1000, 10000};
};

struct World {
    // The encoder both raw sides use. Every Raw holds a reference to it, so it must outlive them.
    std::unique_ptr<host::Criptografa> crypto;
    // The folder holding site.key, from which each data module is built.
    QString config;
};

std::unique_ptr<service::TrdmControleSenha> dataModule(const World& w, const QString& url) {
    // The module is built from the config folder, given twice, with the store URL in place. It is
    // connected before return, so no timed call pays for the connect.
    auto rdm = std::make_unique<service::TrdmControleSenha>(
        host::HostSettings::at(w.config, w.config).withStore(url));
    rdm->adcControleSenha.setConnected(true);
    return rdm;
}

// A password that passes the picture and none of the history has, this run
// or an earlier one on the same store: the run's own mark is in it.
std::string password(int n) {
    // The mark is the millisecond clock at the first call, kept for the whole process: password(3)
    // is "Troca3Senha" followed by the mark. The mark keeps runs apart; the caller's counter keeps
    // calls within a run apart.
    static const std::string run = std::to_string(QDateTime::currentMSecsSinceEpoch());
    return "Troca" + std::to_string(n) + "Senha" + run;
}

void wholeChange(const char* storeName, const World& w, service::TrdmControleSenha& rdm, Raw& raw,
                 const std::string& prefix, int operators, int changes) {
    std::vector<double> ours, base;
    static int serial = 0;  // passwords never repeat, across stores and runs of this process
    const auto one = [&](bool mine, int i) {
        // Each side its own operators, in a scattered order.
        const int n = 1 + static_cast<int>((i * 7919LL) % (operators / 2)) * 2 + (mine ? 0 : 1);
        const std::string op = code(prefix, n);
        const std::string pass = password(++serial) + (mine ? "a" : "b");
        // Encoding happens before the clock starts, so neither figure includes it.
        const std::string encoded = w.crypto->CriptoPlus(pass);
        const std::string web = host::md5Hex(pass);
        const auto start = Clock::now();
        if (mine) {
            const QString wide = QString::fromLatin1(op);
            // The rows the policy's depth (10) compares, as the form's confirmation reads them.
            if (service::comparedHistory(rdm, op, 10).bytes.isEmpty()) {
                throw std::runtime_error("history: no rows");
            }
            // Any status other than "OK" throws, so a refused password never enters the figures.
            const Variant verdict = service::getControleSenha(rdm, op, pass);
            if (verdict.asArray().at(0).asString() != "OK") {
                throw std::runtime_error("verdict: " + verdict.asArray().at(0).asString());
            }
            const double now = datetime::now();
            // The same now serves both time arguments. An empty string result means the change
            // went through.
            const Variant r = service::setSenhaOperador(rdm, wide, QString::fromLatin1(encoded),
                                                        QString::fromLatin1(web),
                                                        QStringLiteral("anterior"), now, now);
            if (!r.asString().empty()) throw std::runtime_error("change: " + r.asString());
            ours.push_back(microsecondsSince(start));
        } else {
            // The raw side repeats the same three steps with the same depth, the same encodings
            // and the same replaced value.
            if (raw.newest(op, 10) == 0) throw std::runtime_error("raw history: no rows");
            if (raw.verdict(op, pass) != "OK") throw std::runtime_error("raw verdict refused");
            raw.change(op, encoded, web, "anterior");
            base.push_back(microsecondsSince(start));
        }
    };
    // Ten warm-up calls, five per side, are then thrown away.
    for (int i = 0; i < 10; ++i) one(i % 2 == 0, i);  // warm-up: statements prepared
    ours.clear();
    base.clear();
    // Each round runs both sides and swaps which goes first, so each side goes first half the
    // time. Indexes continue past the warm-up's ten.
    for (int i = 0; i < changes; ++i) {
        one(i % 2 == 0, i + 10);
        one(i % 2 != 0, i + 10);
    }
    // The ratios divide ours by raw, so a value above 1 means ours is slower.
    const double p50 = median(ours), p99 = percentile(ours, 0.99);
    const double r50 = median(base), r99 = percentile(base, 0.99);
    std::printf(
        "== %s: a whole change (newest history, verdict, update, commit), %d each, load %s\n",
        storeName, changes, loadAverage().c_str());
    std::printf("   %-6s p50 %9.1f us  p99 %9.1f us\n", "ours", p50, p99);
    std::printf("   %-6s p50 %9.1f us  p99 %9.1f us\n", "raw", r50, r99);
    std::printf("   ratio  p50 %9.2f     p99 %9.2f      (goal: p50 at most 1.2)\n", p50 / r50,
                p99 / r99);
    std::fflush(stdout);
}

void growth(const char* storeName, const World&, service::TrdmControleSenha& rdm, Raw& raw,
            const std::vector<int>& sizes, int operators, int rounds) {
    // For each history size the same few operators are called in turn. Only reads and verdicts
    // run, so the histories keep their size throughout.
    std::printf("== %s: growth with the history, load %s\n", storeName, loadAverage().c_str());
    std::printf(
        "   medians (and in brackets the 10th percentiles, the calls that waited for no core)\n");
    std::printf("   %6s | %-44s | %-44s\n", "rows", "getControlSenha: ours, raw, ratio",
                "verdict (depth 10): ours, raw, ratio");
    for (int s : sizes) {
        const std::string prefix = growthPrefix(s);
        // Calls cycle over the operators: with 8 operators, call 9 uses operator 2.
        const auto op = [&](int i) { return code(prefix, 1 + i % operators); };
        const std::function<void(int)> ourHistory = [&](int i) {
            const Variant v = service::getControlSenha(rdm, QString::fromLatin1(op(i)));
            if (!v.isPacket()) throw std::runtime_error("history: " + v.asString());
        };
        const std::function<void(int)> rawHistory = [&](int i) {
            // The raw read must return exactly s rows, the size this prefix was built with.
            if (raw.history(op(i)) != static_cast<std::size_t>(s)) {
                throw std::runtime_error("raw history: wrong row count");
            }
        };
        // One fixed password serves every verdict, since no call here stores it.
        const std::string pass = "Valida9Senha";
        const std::function<void(int)> ourVerdict = [&](int i) {
            const Variant v = service::getControleSenha(rdm, op(i), pass);
            if (v.asArray().at(0).asString() != "OK") throw std::runtime_error("verdict refused");
        };
        const std::function<void(int)> rawVerdict = [&](int i) {
            if (raw.verdict(op(i), pass) != "OK") throw std::runtime_error("raw verdict refused");
        };
        // Rounds of about 5 ms a side.
        const Samples h = alternate(rounds, batchFor(rawHistory, 5000), ourHistory, rawHistory);
        const Samples v = alternate(rounds, batchFor(rawVerdict, 5000), ourVerdict, rawVerdict);
        // Each cell holds ours and raw as medians, the ratio of the medians, and in brackets the
        // ratio of the 10th percentiles.
        const auto cells = [](const Samples& x) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%8.1f %8.1f us %5.2f (%4.2f)", median(x.ours),
                          median(x.raw), median(x.ours) / median(x.raw),
                          percentile(x.ours, 0.1) / percentile(x.raw, 0.1));
            return std::string(buf);
        };
        std::printf("   %6d | %-44s | %-44s\n", s, cells(h).c_str(), cells(v).c_str());
        std::fflush(stdout);
    }
}

Options parse(const QStringList& args) {
    // Defaults: the folder is controlesenha-bench in the temporary folder, and the server comes
    // from CONTROLESENHA_TEST_PG unless --pg is given.
    Options o;
    o.dir = QDir::tempPath() + QStringLiteral("/controlesenha-bench");
    o.pg = qEnvironmentVariable("CONTROLESENHA_TEST_PG");
    // Every option takes a value.
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString& a = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--dir")) {
            o.dir = value;
        } else if (a == QLatin1String("--pg")) {
            o.pg = value;
        } else if (a == QLatin1String("--stores")) {
            // The test is by substring: "--stores sqlite" turns PostgreSQL off, and a list naming
            // neither store turns both off.
            o.sqlite = value.contains(QLatin1String("sqlite"));
            o.postgres = value.contains(QLatin1String("postgresql"));
        } else if (a == QLatin1String("--only")) {
            // Any other value turns both measurements off.
            o.whole = value == QLatin1String("whole");
            o.growth = value == QLatin1String("growth");
        } else if (a == QLatin1String("--changes")) {
            // toInt gives 0 for a non-number, which the check below refuses. Sizes are not
            // checked.
            o.changes = value.toInt();
        } else if (a == QLatin1String("--rounds")) {
            o.rounds = value.toInt();
        } else if (a == QLatin1String("--sizes")) {
            o.sizes.clear();
            for (const QString& s : value.split(QLatin1Char(','))) o.sizes.push_back(s.toInt());
        } else {
            throw std::runtime_error("unknown argument " + a.toStdString());
        }
    }
    if (o.changes < 1 || o.rounds < 1) throw std::runtime_error("--changes and --rounds: >= 1");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const Options o = parse(app.arguments());
        World w;
        w.config = o.dir + QStringLiteral("/config");
        QDir().mkpath(w.config);
        // The site key is written as hex into config/site.key, readable and writable by the owner
        // only, before any module is built from that folder. The raw sides' encoder takes the same
        // bytes, so both sides encode alike.
        const auto key = siteKeyBytes();
        QFile keyFile(w.config + QStringLiteral("/site.key"));
        if (!keyFile.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write site.key");
        keyFile.write(QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex());
        keyFile.close();
        keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        w.crypto = std::make_unique<host::Criptografa>(host::SiteKey::fromBytes(key));
        // The operator count per history size, shared by the SQLite build, the PostgreSQL seeding
        // and growth.
        constexpr int kGrowthOperators = 8;

        if (o.sqlite) {
            if (o.whole) {
                // buildBigStore reports whether it built the store or reused it. The raw side then
                // opens the same file next to the module.
                const QString path = o.dir + QStringLiteral("/change-big.db");
                std::fprintf(stderr, "store %s: %s\n", qPrintable(path),
                             buildBigStore(path, {}, *w.crypto) ? "built" : "reused");
                const QString url = QStringLiteral("sqlite:") + path;
                auto rdm = dataModule(w, url);
                RawSqlite raw(path, *rdm, *w.crypto);
                // Operators OP00001 to OP10000; wholeChange splits them between the sides by
                // parity.
                wholeChange("SQLite", w, *rdm, raw, "OP", 10000, o.changes);
            }
            if (o.growth) {
                const QString path = o.dir + QStringLiteral("/growth.db");
                buildGrowthSqlite(path, o.sizes, kGrowthOperators);
                auto rdm = dataModule(w, QStringLiteral("sqlite:") + path);
                RawSqlite raw(path, *rdm, *w.crypto);
                growth("SQLite", w, *rdm, raw, o.sizes, kGrowthOperators, o.rounds);
            }
        }
        if (o.postgres && o.pg.isEmpty()) {
            std::printf("== PostgreSQL: skipped (no server; --pg URL or tools/with-postgres.sh)\n");
        } else if (o.postgres) {
            // Declared before the module and raw side, so it is destroyed after them, once their
            // connections are closed.
            PgDatabase db(o.pg);
            seedPostgres(db.url());
            {
                // The seeding connection closes at the end of this block, before anything is
                // measured.
                Pg pg(db.url().toStdString());
                // The whole change's operators are many, the growth's few.
                if (o.whole) addOperators(pg, "OP", 2000, 100);
                if (o.growth) {
                    for (int s : o.sizes) {
                        addOperators(pg, growthPrefix(s), kGrowthOperators, s);
                    }
                }
                // Statistics for the planner once all rows are in.
                pg.exec("ANALYZE");
            }
            auto rdm = dataModule(w, db.url());
            // Shares the module's connection, so both sides' statements run in the same server
            // process.
            RawPostgres raw(*rdm, *w.crypto);
            if (o.whole) wholeChange("PostgreSQL", w, *rdm, raw, "OP", 2000, o.changes);
            if (o.growth) growth("PostgreSQL", w, *rdm, raw, o.sizes, kGrowthOperators, o.rounds);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_change: %s\n", e.what());
        return 1;
    }
}
