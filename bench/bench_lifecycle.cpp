// The password's lifecycle on a SQLite store of 10,000 operators: the
// situation of one operator beside the same statement run through the raw
// SQLite C interface in the same program (goal: at most 1.2 times), and the
// operators whose password expires, each through the service (goal: one
// indexed pass, under 50 ms).
//
//   bench_lifecycle [--store-dir DIR] [benchmark flags]
//   bench_lifecycle --profile=service|raw [--calls=N]   (for a profiler)
//
// The store is made anew in DIR (default: the temporary folder) at every run,
// its dates of change spread over the 120 days before now.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "service/PasswordSituation.h"
#include "service/PasswordState.h"
#include "store/DataPacket.h"
#include "store/DateTime.h"
#include "store/Schema.h"

using namespace cs;

namespace {

// The store's size and spread: the last change of operator n falls n × 120 / 10,000 days before
// now, so OP00001 changed about 0.012 days ago and OP10000 exactly 120 days ago.
constexpr int kOperators = 10000;
constexpr int kSpreadDays = 120;
// The operators whose situation is read, in turn, on both sides.
constexpr int kAsked = 64;

// Formats n as OP and five digits, e.g. 157 gives OP00157; the 16-byte buffer holds any int, and
// numbers above 99999 simply get more digits.
std::string operatorCode(int n) {
    char code[16];
    std::snprintf(code, sizeof code, "OP%05d", n);
    return code;
}

// Turns any result other than `want` into an exception carrying the handle's last SQLite message;
// steps pass SQLITE_DONE or SQLITE_ROW, everything else relies on the default SQLITE_OK.
void check(int rc, sqlite3* db, int want = SQLITE_OK) {
    if (rc != want) throw std::runtime_error(std::string("raw SQLite: ") + sqlite3_errmsg(db));
}

// Prepares the whole text as UTF-8 with its byte length given; SQLITE_PREPARE_PERSISTENT tells
// SQLite the statement will be kept and reused many times. A statement SQLite cannot prepare
// throws through check.
sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    check(sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_PREPARE_PERSISTENT, &s, nullptr),
          db);
    return s;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before the
// statement is stepped.
void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Operators OP00001... in the order of their last change, one every
// kSpreadDays / kOperators days back from now; each changed its password
// once (an event), every third gave a wrong one since, every tenth was reset
// by the administrator after.
void buildStore(const QString& path, double now) {
    // The database and its WAL and shared-memory files are all removed, so a journal left by an
    // earlier run cannot be replayed into the new file.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    {
        // The schema comes from the module's own createSchema, in a block of its own so this
        // connection object is destroyed before the raw handle opens the same file.
        store::Connection c;
        c.setConnectionString(QStringLiteral("sqlite:") + path);
        c.setCreateIfMissing(true);
        c.setConnected(true);
        store::createSchema(c);
    }
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
          db);
    const auto exec = [&](const char* sql) {
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
    };
    exec("PRAGMA journal_mode = WAL");
    // All operators and their events go in one transaction; otherwise each insert would be its own
    // committed transaction.
    exec("BEGIN");
    // One policy row; with dates spread over 120 days and 90 in the first column, operators
    // changed more than 90 days ago (n above 7,500, a quarter) are past it, as
    // BM_Expiring_Service's comment expects.
    exec(
        "INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, "
        "NRERROSENHA, QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 3, 'XXXXXX[M1][N1]', 3, 10, 'S')");
    // ?1 fills both code and name, so each operator's name equals its code; ?2 is the date of last
    // change.
    sqlite3_stmt* op =
        prepare(db, QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, "
                                   "IDOPERATIVO, DTULTATUSENH, IDSTATUSENHA, IDATUOPERADOR) VALUES "
                                   "(?1, ?1, 'x', 'A', ?2, 'A', 'A')"));
    sqlite3_stmt* event =
        prepare(db, QStringLiteral("INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO) "
                                   "VALUES (?1, ?2, ?3)"));
    // Binds, steps to SQLITE_DONE and resets the one event statement so the next row can reuse it.
    const auto addEvent = [&](const std::string& code, const std::string& when, const char* kind) {
        bindText(event, 1, code);
        bindText(event, 2, when);
        bindText(event, 3, kind);
        check(sqlite3_step(event), db, SQLITE_DONE);
        sqlite3_reset(event);
    };
    for (int n = 1; n <= kOperators; ++n) {
        const std::string code = operatorCode(n);
        // The date in the store's text form; n = 5,000 gives now minus 60 days.
        const std::string changed =
            datetime::toStoreText(now - static_cast<double>(n) * kSpreadDays / kOperators)
                .toStdString();
        bindText(op, 1, code);
        bindText(op, 2, changed);
        check(sqlite3_step(op), db, SQLITE_DONE);
        sqlite3_reset(op);
        addEvent(code, changed, "changed");
        // Every third operator (3,333) gets a wrong-password event and every tenth (1,000) a
        // reset, each stamped with the same time as its change.
        if (n % 3 == 0) addEvent(code, changed, "wrong-password");
        if (n % 10 == 0) addEvent(code, changed, "reset");
    }
    sqlite3_finalize(op);
    sqlite3_finalize(event);
    exec("COMMIT");
    // ANALYZE after the load gives the planner statistics on the fresh tables, on which the plan
    // printed by printPlan depends.
    exec("ANALYZE");
    sqlite3_close_v2(db);
}

// The raw side: the data module's own statement text, prepared once.
class Raw {
public:
    Raw(const QString& path, const QString& situationSql) {
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                              nullptr),
              db_);
        // The session the module prepares.
        for (const char* sql : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_);
        }
        situation_ = prepare(db_, situationSql);
    }
    // The statement is finalized before the handle it belongs to is closed.
    ~Raw() {
        sqlite3_finalize(situation_);
        sqlite3_close_v2(db_);
    }
    // Copying is deleted because two copies would finalize and close the same handles twice.
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // The same statement, its columns read as the service reads them, and
    // the same rules on them.
    service::PasswordSituation situation(const std::string& code) {
        // The code relies on this column order: 0 the blocked mark "I", 1 last change, 2 reset
        // flag "S", 3 wrong attempts, 4 expiry days, 5 warning days, 6 attempt limit.
        bindText(situation_, 1, code);
        // The operator must exist: an unknown code steps to SQLITE_DONE and check throws.
        check(sqlite3_step(situation_), db_, SQLITE_ROW);
        service::SituationFacts f;
        f.blocked = text(0) == "I";
        // A NULL date leaves lastChange at its default instead of parsing empty text.
        if (sqlite3_column_type(situation_, 1) != SQLITE_NULL) {
            f.lastChange = datetime::fromStoreUtf8(text(1));
        }
        f.resetSinceChange = text(2) == "S";
        f.wrongAttempts = sqlite3_column_int(situation_, 3);
        // number yields nullopt for NULL, so unset policy values stay unset; the attempt limit
        // then goes in as a null Variant.
        f.expiryDays = number(4);
        f.warningDays = number(5);
        f.attemptLimit = service::attemptLimitOf(number(6) ? Variant(*number(6)) : Variant::null());
        // Reset comes only after every column is read, since the views from text point into the
        // current row.
        sqlite3_reset(situation_);
        // The rules are applied against the clock read on each call.
        return service::situationAt(f, datetime::now());
    }

private:
    // A view into SQLite's buffer for the current row, empty for NULL; it stays valid only until
    // the next step or reset.
    std::string_view text(int col) const {
        const auto* p = sqlite3_column_text(situation_, col);
        return p == nullptr ? std::string_view()
                            : std::string_view(
                                  reinterpret_cast<const char*>(p),
                                  static_cast<std::size_t>(sqlite3_column_bytes(situation_, col)));
    }
    // NULL maps to nullopt; any other stored type is read as a double.
    std::optional<double> number(int col) const {
        if (sqlite3_column_type(situation_, col) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(situation_, col);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* situation_ = nullptr;
};

// Everything the benchmark functions share, built in main before any of them runs and reached
// through the global world.
struct World {
    std::unique_ptr<service::TrdmControleSenha> rdm;
    std::unique_ptr<Raw> raw;
    service::Actor actor;
    std::vector<std::string> asked;
};
World* world = nullptr;

// Cycles over the 64 asked operators with i % kAsked; a call that finds no operator marks the run
// as failed.
void BM_Situation_Service(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::optional<service::PasswordSituation> s =
            service::passwordSituation(*world->rdm, world->asked[i++ % kAsked], world->actor);
        if (!s) state.SkipWithError("no operator");
        benchmark::DoNotOptimize(s);
    }
}

// Same sequence of operators as the service side, so both sides read the same rows in the same
// order.
void BM_Situation_RawSqlite(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const service::PasswordSituation s = world->raw->situation(world->asked[i++ % kAsked]);
        benchmark::DoNotOptimize(s);
    }
}

// Every operator whose password expires within the days: the policy's 5 days
// of warning (and those expired, a quarter of them), or a year (all).
void BM_Expiring_Service(benchmark::State& state) {
    // Argument -1 becomes nullopt, meaning no limit in days; 365 asks for a year.
    const std::optional<std::int32_t> within =
        state.range(0) < 0 ? std::nullopt : std::optional<std::int32_t>(state.range(0));
    // rows keeps the last iteration's decoded row count and is reported as the "rows" counter.
    std::size_t rows = 0;
    for (auto _ : state) {
        const Variant::Packet p = service::expiringOperators(*world->rdm, within, world->actor);
        rows = store::DataPacket::decode(p).rows.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Nine repetitions with only aggregates shown; MedianReporter then keeps each benchmark's median.
constexpr int kRepetitions = 9;
BENCHMARK(BM_Situation_Service)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Situation_RawSqlite)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
// Arg(-1) and Arg(365) produce the run names BM_Expiring_Service/-1 and /365 that main looks up.
BENCHMARK(BM_Expiring_Service)
    ->Arg(-1)
    ->Arg(365)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// One side alone, a fixed number of calls, without the benchmark library:
//   valgrind --tool=callgrind --toggle-collect='*profileCalls*'
//       bench_lifecycle --profile=service --calls=2000
[[gnu::noinline]] void profileCalls(bool service, long calls) {
    // Uses the same 64 operators in turn; noinline keeps profileCalls a symbol of its own for
    // callgrind's toggle to match.
    for (long k = 0; k < calls; ++k) {
        const std::string& code = world->asked[static_cast<std::size_t>(k) % kAsked];
        if (service) {
            benchmark::DoNotOptimize(service::passwordSituation(*world->rdm, code, world->actor));
        } else {
            benchmark::DoNotOptimize(world->raw->situation(code));
        }
    }
}

// Shows the usual table and keeps each benchmark's median CPU time.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Prints first, then stores medians under name or name/args, e.g. BM_Expiring_Service/365;
    // dividing adjusted CPU time by the unit's multiplier gives seconds, so 2 ms from a
    // millisecond run is stored as 0.002.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                const std::string& a = r.run_name.args;
                medians[r.run_name.function_name + (a.empty() ? "" : "/" + a)] =
                    r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            }
        }
    }
    std::map<std::string, double> medians;  // seconds
};

// How SQLite runs the list's statement: through the index on the date of change.
void printPlan(const QString& path, const QString& sql) {
    // Opened read-only; if the open fails, no plan is printed.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        return;
    }
    sqlite3_stmt* s = prepare(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    std::printf("plan of the expiring list:\n");
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Column 3 of EXPLAIN QUERY PLAN holds the detail text of each step.
        std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString dir = QDir::tempPath() + QStringLiteral("/controlesenha-bench");
    std::string profile;
    long calls = 20000;
    std::vector<char*> args;
    // Starts at 0 so argv[0] reaches args as the program name; only our flags are kept from the
    // library. "--profile=" has 10 characters and "--calls=" 8, hence the substr offsets.
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--store-dir" && i + 1 < argc) {
            dir = QString::fromLocal8Bit(argv[++i]);
        } else if (a.rfind("--profile=", 0) == 0) {
            profile = a.substr(10);
        } else if (a.rfind("--calls=", 0) == 0) {
            calls = std::stol(a.substr(8));
        } else {
            args.push_back(argv[i]);
        }
    }
    // The flag goes right after the program name; the string lives in main, so its pointer in args
    // stays valid while Initialize reads it.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());

    try {
        QDir().mkpath(dir + QStringLiteral("/config"));
        QFile keyFile(dir + QStringLiteral("/config/site.key"));
        if (!keyFile.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write site.key");
        // A fixed key text, written before the data module is made from this config folder.
        keyFile.write(QByteArray(64, '7'));
        keyFile.close();
        keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        World w;
        const QString path = dir + QStringLiteral("/lifecycle.db");
        // The store is rebuilt before the module opens it, its dates measured from the current
        // time.
        buildStore(path, datetime::now());
        w.rdm = std::make_unique<service::TrdmControleSenha>(
            host::HostSettings::at(dir + QStringLiteral("/config"), dir)
                .withStore(QStringLiteral("sqlite:") + path));
        w.rdm->adcControleSenha.setConnected(true);
        // Raw receives the module's own statement text, so both sides run an identical query.
        w.raw = std::make_unique<Raw>(path, w.rdm->operatorSituation.sql());
        // Operators 1, 157, 313, …, 9,829: steps of 10,000 / 64 = 156 spread the asked codes
        // across the whole range of change dates.
        for (int k = 0; k < kAsked; ++k) {
            w.asked.push_back(operatorCode(1 + k * (kOperators / kAsked)));
        }
        world = &w;
        // Profile mode stops here, before the plan is printed or any benchmark runs.
        if (!profile.empty()) {
            profileCalls(profile == "service", calls);
            return 0;
        }
        // listSql is a non-const copy because QString::replace changes it in place.
        QString listSql = w.rdm->expiringOperatorList.sql();
        printPlan(path,
                  listSql.replace(QStringLiteral(":P_LIMITE"), QStringLiteral("'2024-01-01'")));

        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // NaN marks a benchmark that did not run, for example one left out by --benchmark_filter;
        // the isfinite checks then skip its line.
        const auto median = [&](const char* name) {
            const auto it = reporter.medians.find(name);
            return it == reporter.medians.end() ? std::nan("") : it->second;
        };
        const double ours = median("BM_Situation_Service");
        const double raw = median("BM_Situation_RawSqlite");
        if (std::isfinite(ours) && std::isfinite(raw)) {
            // Medians are in seconds, so × 1e6 prints microseconds; the ratio has no unit.
            std::printf("%-28s %8.2f us  raw %8.2f us  ratio %.2f  (goal <= 1.20) %s\n",
                        "situation of one operator", ours * 1e6, raw * 1e6, ours / raw,
                        ours / raw <= 1.2 ? "met" : "MISSED");
        }
        for (const char* list : {"BM_Expiring_Service/-1", "BM_Expiring_Service/365"}) {
            const double t = median(list);
            if (!std::isfinite(t)) continue;
            // 0.05 seconds is the 50 ms goal.
            std::printf("%-28s %8.2f ms  (goal < 50 ms) %s\n", list, t * 1e3,
                        t < 0.05 ? "met" : "MISSED");
        }
        // Cleared before w, which it points to, goes out of scope.
        world = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lifecycle: %s\n", e.what());
        return 1;
    }
    // Reached only on the normal path; an exception returns 1 before it.
    benchmark::Shutdown();
    return 0;
}
