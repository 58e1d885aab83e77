// The two lookups on a store of 10,000 operators and 1,000,000 history rows,
// beside the same statements run through the raw SQLite C API in the same
// process. Prints the medians and the ratio per call; the goal is at most
// 1.2 times the raw API.
//
//   bench_lookups [--store=PATH] [--operators=N] [--history=N] [benchmark flags]
//   bench_lookups --profile=NAME [--calls=N]   one benchmark's calls alone, for a profiler
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BigStore.h"
#include "host/Consiste.h"
#include "service/Srv_rev00015.h"
#include "service/TrdmControleSenha.h"
#include "store/Cp1252.h"

namespace cs::bench {
namespace {

// The codes in a fixed scattered order, so both sides read the same pages.
class Codes {
public:
    // 7919 is prime, so whenever the operator count is not a multiple of it, i × 7919 mod
    // operators visits each index once; with 10,000 operators i = 1 gives code number 7,920 and i
    // = 2 gives 5,839. The long long product cannot overflow.
    explicit Codes(int operators) {
        for (int i = 0; i < operators; ++i) {
            const std::string code = operatorCode(1 + int((i * 7919LL) % operators)).toStdString();
            // Each code is kept twice, through cp1252: adjusted to 12 characters for the operator
            // lookup, and as is for the history.
            padded_.push_back(cp1252::toUnicode(host::Ajusta(code, 12)));
            plain_.push_back(cp1252::toUnicode(code));
        }
    }
    [[nodiscard]] std::size_t size() const { return plain_.size(); }
    // As the dialog passes them: 12 characters to the operator lookup, as
    // given to the history.
    [[nodiscard]] const QString& padded(std::size_t i) const { return padded_[i % size()]; }
    // Both accessors wrap the index, so benchmark loops may count past the number of operators.
    [[nodiscard]] const QString& plain(std::size_t i) const { return plain_[i % size()]; }

private:
    std::vector<QString> padded_;
    std::vector<QString> plain_;
};

// The same statements, prepared once, through the C API.
class RawStore {
public:
    // Opens the store a second time and prepares the module's own three statement texts, so the
    // raw side runs exactly the service's SQL; a failed open or prepare throws.
    RawStore(const QString& path, const service::TrdmControleSenha& rdm) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            throw std::runtime_error("raw: cannot open the store");
        }
        // The session our layer prepares.
        for (const char* pragma : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                   "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            // The module's session settings, so both sides pay the same locking, journal and sync
            // costs.
            sqlite3_exec(db_, pragma, nullptr, nullptr, nullptr);
        }
        valOper_ = prepare(rdm.adqValoper.sql());
        filiOper_ = prepare(rdm.adqFiliOper.sql());
        controlSenha_ = prepare(rdm.adqControlSenha.sql());
    }
    ~RawStore() {
        // All three statements are finalized before the handle is closed.
        for (sqlite3_stmt* s : {valOper_, filiOper_, controlSenha_}) sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    // adqValoper's first row, then adqFiliOper for that operator and branch.
    std::size_t valOperador(const std::string& code, const std::string& branch) {
        // Binding by name lets the placeholders stand anywhere in the module's text.
        bind(valOper_, ":P_CDOPERADOR", code);
        std::size_t bytes = 0;
        if (sqlite3_step(valOper_) == SQLITE_ROW) {
            // The first row's eight columns are copied out, so the raw side also pays for copying
            // what it read.
            std::array<std::string, 8> row;
            for (int i = 0; i < 8; ++i) row[std::size_t(i)] = text(valOper_, i);
            // The branch lookup takes the operator code as the first row returned it, column 0,
            // not the code passed in.
            bind(filiOper_, ":P_CDOPERADOR", row[0]);
            bind(filiOper_, ":P_CDFILIAL", branch);
            if (sqlite3_step(filiOper_) == SQLITE_ROW) bytes += sqlite3_column_int(filiOper_, 0);
            // Each statement is reset after its step so the next call can bind again; filiOper_
            // inside the found case, valOper_ on every path.
            sqlite3_reset(filiOper_);
            // The byte total only gives DoNotOptimize a value that depends on every column read; 0
            // means no operator row was found.
            for (const std::string& s : row) bytes += s.size();
        }
        sqlite3_reset(valOper_);
        return bytes;
    }

    // Every row of adqControlSenha.
    std::size_t controlSenha(const std::string& code) {
        // Every row is stepped and its three columns copied; the number of rows is returned.
        bind(controlSenha_, ":P_CDOPERADOR", code);
        std::vector<std::array<std::string, 3>> rows;
        while (sqlite3_step(controlSenha_) == SQLITE_ROW) {
            rows.push_back(
                {text(controlSenha_, 0), text(controlSenha_, 1), text(controlSenha_, 2)});
        }
        sqlite3_reset(controlSenha_);
        return rows.size();
    }

private:
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                               &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("raw: ") + sqlite3_errmsg(db_));
        }
        return s;
    }
    // SQLITE_TRANSIENT copies the value, so the temporaries from toStdString may go right after
    // the bind.
    static void bind(sqlite3_stmt* s, const char* name, const std::string& value) {
        sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, name), value.data(), int(value.size()),
                          SQLITE_TRANSIENT);
    }
    // NULL becomes an empty string; the length comes from sqlite3_column_bytes, so embedded NUL
    // bytes are kept.
    static std::string text(sqlite3_stmt* s, int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(s, i))) : std::string();
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* valOper_ = nullptr;
    sqlite3_stmt* filiOper_ = nullptr;
    sqlite3_stmt* controlSenha_ = nullptr;
};

// Keeps the median CPU time (or the only run's) of each benchmark while
// printing as usual. CPU time, not wall time: the machines this runs on are
// shared, and waiting for a core is no cost of either side.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Records before printing; a benchmark with no median aggregate, as with a single repetition,
    // keeps its iteration's CPU time instead. Times are in the run's unit, nanoseconds by default.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians_[name] = r.GetAdjustedCPUTime();
            } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
                single_[name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0.0 when the benchmark never ran, which main prints as not run.
    [[nodiscard]] double median(const std::string& name) const {
        if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
        const auto it = single_.find(name);
        return it == single_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;
};

struct Options {
    QString store;
    BigStoreShape size;
    std::string profile;  // run only this one, `calls` times, without the benchmark library
    int calls = 1000;
};

// Our flags, taken out of argv before the benchmark library reads it.
Options takeOptions(int& argc, char** argv, const QString& defaultStore) {
    // Our flags are removed and the rest compacted in place from index 1: prog --store=a.db
    // --benchmark_filter=x leaves prog --benchmark_filter=x and argc 2.
    Options o;
    o.store = defaultStore;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--store=", 8) == 0) {
            o.store = QFile::decodeName(a + 8);
        } else if (std::strncmp(a, "--operators=", 12) == 0) {
            o.size.operators = std::atoi(a + 12);
        } else if (std::strncmp(a, "--history=", 10) == 0) {
            o.size.historyPerOperator = std::atoi(a + 10);
        } else if (std::strncmp(a, "--profile=", 10) == 0) {
            o.profile = a + 10;
        } else if (std::strncmp(a, "--calls=", 8) == 0) {
            o.calls = std::atoi(a + 8);
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    // atoi yields 0 for non-numeric text, so --operators=abc fails here; a history of 0 is
    // allowed.
    if (o.size.operators <= 0 || o.size.historyPerOperator < 0) {
        throw std::runtime_error("--operators must be positive and --history not negative");
    }
    return o;
}

}  // namespace
}  // namespace cs::bench

int main(int argc, char** argv) {
    using namespace cs;
    using namespace cs::bench;
    try {
        const Options options =
            takeOptions(argc, argv, QStringLiteral(CONTROLESENHA_BENCH_DATA "/bench-store.db"));
        // Ten repetitions, interleaved at random so that a busy moment of the
        // machine falls on both sides alike, and their aggregates, unless
        // asked otherwise.
        std::vector<char*> args(argv, argv + argc);
        // These strings live in main, so the pointers pushed into args stay valid through
        // Initialize.
        std::string reps = "--benchmark_repetitions=10";
        std::string aggregates = "--benchmark_report_aggregates_only=true";
        std::string interleave = "--benchmark_enable_random_interleaving=true";
        bool given = false;
        // If the caller gives any repetition count, none of the three defaults is added,
        // aggregates and interleaving included.
        for (char* a : args) given |= std::strncmp(a, "--benchmark_repetitions", 23) == 0;
        if (!given) {
            args.push_back(reps.data());
            args.push_back(aggregates.data());
            args.push_back(interleave.data());
        }
        int count = int(args.size());
        benchmark::Initialize(&count, args.data());
        // Made after the library took its flags from args; argc and argv are what takeOptions
        // left.
        QCoreApplication app(argc, argv);

        std::fprintf(stderr, "store: %s\n", qPrintable(options.store));
        // The lookups read no encodings; any fixed key makes the store.
        const host::Criptografa crypto(host::SiteKey::fromBytes({}));
        // A true result means the store was built now, and only then is its size printed.
        if (buildBigStore(options.store, options.size, crypto)) {
            std::fprintf(stderr, "store built: %d operators, %d history rows\n",
                         options.size.operators,
                         options.size.operators * options.size.historyPerOperator);
        }

        // A fresh temporary folder serves as both config and data folder and is removed when
        // config goes out of scope.
        QTemporaryDir config;
        service::TrdmControleSenha rdm(host::HostSettings::at(config.path(), config.path())
                                           .withStore(QStringLiteral("sqlite:") + options.store));
        rdm.adcControleSenha.setConnected(true);
        // Made after rdm, whose statement texts it prepares.
        RawStore raw(options.store, rdm);
        const Codes codes(options.size.operators);
        const QString branch = QStringLiteral("001");

        // The four calls by name, for --profile.
        const std::map<std::string, std::function<void(std::size_t)>> calls = {
            {"getValOperador",
             [&](std::size_t i) {
                 benchmark::DoNotOptimize(service::getValOperador(rdm, codes.padded(i), branch));
             }},
            {"raw_getValOperador",
             [&](std::size_t i) {
                 benchmark::DoNotOptimize(raw.valOperador(codes.padded(i).toStdString(), "001"));
             }},
            {"getControlSenha",
             [&](std::size_t i) {
                 benchmark::DoNotOptimize(service::getControlSenha(rdm, codes.plain(i)));
             }},
            {"raw_getControlSenha",
             [&](std::size_t i) {
                 benchmark::DoNotOptimize(raw.controlSenha(codes.plain(i).toStdString()));
             }},
        };
        if (!options.profile.empty()) {
            const auto it = calls.find(options.profile);
            if (it == calls.end()) throw std::runtime_error("--profile: no such benchmark");
            // Indices run 0, 1, …, so codes repeat only once the count passes the number of
            // operators; an unknown name has already thrown.
            for (int i = 0; i < options.calls; ++i) it->second(std::size_t(i));
            return 0;
        }

        benchmark::RegisterBenchmark("getValOperador", [&](benchmark::State& state) {
            std::size_t i = 0;
            for (auto _ : state) {
                Variant v = service::getValOperador(rdm, codes.padded(i++), branch);
                // A result that is not a packet stops this benchmark, its text given as the error.
                if (!v.isPacket()) state.SkipWithError(v.asString().c_str());
                benchmark::DoNotOptimize(v);
            }
        });
        benchmark::RegisterBenchmark("raw_getValOperador", [&](benchmark::State& state) {
            std::size_t i = 0;
            for (auto _ : state) {
                // The padded code goes to the raw side too, so both bind the same value.
                benchmark::DoNotOptimize(raw.valOperador(codes.padded(i++).toStdString(), "001"));
            }
        });
        benchmark::RegisterBenchmark("getControlSenha", [&](benchmark::State& state) {
            std::size_t i = 0;
            for (auto _ : state) {
                Variant v = service::getControlSenha(rdm, codes.plain(i++));
                if (!v.isPacket()) state.SkipWithError(v.asString().c_str());
                benchmark::DoNotOptimize(v);
            }
        });
        benchmark::RegisterBenchmark("raw_getControlSenha", [&](benchmark::State& state) {
            std::size_t i = 0;
            for (auto _ : state) {
                benchmark::DoNotOptimize(raw.controlSenha(codes.plain(i++).toStdString()));
            }
        });

        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Shutdown comes before the summary; the reporter still holds the medians.
        benchmark::Shutdown();

        std::printf("\nmedian per call (goal: at most 1.2 times the raw SQLite API)\n");
        for (const char* name : {"getValOperador", "getControlSenha"}) {
            const double ours = reporter.median(name);
            const double base = reporter.median(std::string("raw_") + name);
            // A zero from median means one side did not run, so no ratio is printed.
            if (ours <= 0 || base <= 0) {
                std::printf("  %-16s (not run)\n", name);
                continue;
            }
            // Times are in nanoseconds, the library's default unit, so dividing by 1000 prints
            // microseconds.
            std::printf("  %-16s %10.2f us   raw %10.2f us   ratio %5.2f\n", name, ours / 1000.0,
                        base / 1000.0, ours / base);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lookups: %s\n", e.what());
        return 2;
    }
}
