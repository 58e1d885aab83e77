// The password verdict, one password change and the form's whole
// confirmation on the 10,000-operator, 1,000,000-row SQLite store, each beside
// the same statements run through the raw SQLite C interface in the same
// program. Goal: the service takes at most 1.2 times the raw time.
//
//   bench_policy [--store-dir DIR] [benchmark flags]
//
// The store is built once in DIR (default: the temporary folder) and reused.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>

#include "bench/BigStore.h"
#include "dialog/logic/AlterarSenhaLogic.h"
#include "dialog/logic/Services.h"
#include "dialog/logic/View.h"
#include "host/Consiste.h"
#include "service/Blocklist.h"
#include "service/PasswordRules.h"
#include "service/PasswordState.h"
#include "service/Srv_rev00015.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"
#include "store/Schema.h"

using namespace cs;

namespace {

const char* const kVerdictOperator = "OP05000";
const char* const kChangeOperator = "OP05001";
const char* const kConfirmOperator = "OP05002";
// The confirmation stores these in turn: more than the depth of 10 and the
// password in use, so none is ever refused as a repetition.
constexpr int kCycle = 12;
std::string cyclePassword(int k) {
    return "Conf" + std::to_string(k % kCycle) + "Senha9";
}
// The history of the confirmation's operator is cut back to this many rows
// every so many confirmations (outside the timing), so both sides read
// histories of the same size.
constexpr int kHistoryKept = 100;
constexpr int kPruneEvery = 20;
// Passes length and composition, matches none of the history: ten rows are compared.
const char* const kPassword = "Valida9Senha";

void check(int rc, sqlite3* db, int want = SQLITE_OK) {
    if (rc != want) throw std::runtime_error(std::string("raw SQLite: ") + sqlite3_errmsg(db));
}

// The raw side: the data module's own statement texts, prepared once.
class Raw {
public:
    Raw(const QString& path, service::TrdmControleSenha& rdm, const host::Criptografa& crypto)
        : crypto_(crypto) {
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                              nullptr),
              db_);
        // The session the module prepares.
        for (const char* sql : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_);
        }
        param_ = prepare(rdm.adqParamSenha.sql());
        group_ = prepare(rdm.adqGrupo_CtrlSen.sql());
        history_ = prepare(rdm.adqControlSenha.sql());
        update_ = prepare(rdm.acmUpdSenhaOperador.sql());
        insert_ = prepare(rdm.acmInsControlSenha.sql());
        operator_ = prepare(rdm.operatorRow.sql());
        rules_ = prepare(rdm.operatorRules.sql());
        event_ = prepare(rdm.insertEvent.sql());
        prune_ = prepare(
            QStringLiteral("DELETE FROM CONTROLSENHA WHERE CDOPERADOR = ?1 AND rowid NOT IN "
                           "(SELECT rowid FROM "
                           "CONTROLSENHA WHERE CDOPERADOR = ?1 ORDER BY DTALTSENHA DESC LIMIT %1)")
                .arg(kHistoryKept));
    }
    ~Raw() {
        for (sqlite3_stmt* s :
             {param_, group_, history_, update_, insert_, operator_, event_, prune_, rules_}) {
            sqlite3_finalize(s);
        }
        sqlite3_close_v2(db_);
    }

    // The form's whole confirmation, statement for statement: the history,
    // the current password, the verdict, and the guarded change with its
    // event in one transaction. False when the change was not made.
    bool confirm(const std::string& code, const std::string& current, const std::string& fresh,
                 const std::string& terminal) {
        // The history the form loads at every confirmation: every row, every column.
        bind(history_, 1, code);
        std::size_t bytes = 0;
        while (sqlite3_step(history_) == SQLITE_ROW) {
            for (int c = 0; c < 4; ++c) bytes += text(history_, c).size();
        }
        sqlite3_reset(history_);
        benchmark::DoNotOptimize(bytes);
        // The current password against the store.
        if (!currentOpens(code, current)) return false;
        if (verdict(code, fresh) != "OK") return false;

        check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db_);
        bind(operator_, 1, code);
        check(sqlite3_step(operator_), db_, SQLITE_ROW);
        const std::string replaced = text(operator_, 1);
        const bool blocked = text(operator_, 2) == "I";
        sqlite3_reset(operator_);
        if (blocked || !crypto_.SenhaOK(current, replaced)) {
            check(sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr), db_);
            return false;
        }
        const std::string now = datetime::toStoreText(datetime::now()).toStdString();
        bind(update_, 1, crypto_.CriptoPlus(fresh));
        bind(update_, 2, "A");
        bind(update_, 3, now);
        bind(update_, 4, host::md5Hex(fresh));
        bind(update_, 5, code);
        check(sqlite3_step(update_), db_, SQLITE_DONE);
        sqlite3_reset(update_);
        bind(insert_, 1, code);
        bind(insert_, 2, now);
        bind(insert_, 3, replaced);
        bind(insert_, 4, "I");
        check(sqlite3_step(insert_), db_, SQLITE_DONE);
        sqlite3_reset(insert_);
        bind(event_, 1, code);
        bind(event_, 2, now);
        bind(event_, 3, "changed");
        bind(event_, 4, terminal);
        check(sqlite3_bind_null(event_, 5), db_);
        check(sqlite3_bind_null(event_, 6), db_);
        check(sqlite3_step(event_), db_, SQLITE_DONE);
        sqlite3_reset(event_);
        check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
        return true;
    }

    // Keeps the operator's newest history rows only.
    void prune(const std::string& code) {
        bind(prune_, 1, code);
        check(sqlite3_step(prune_), db_, SQLITE_DONE);
        sqlite3_reset(prune_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // The verdict's steps, statement for statement; returns the status.
    std::string verdict(const std::string& code, const std::string& password) {
        check(sqlite3_step(param_), db_, SQLITE_ROW);
        const bool switchOn = text(param_, 6) == "S";
        const std::string picture = text(param_, 3);
        const double depth = sqlite3_column_double(param_, 2);
        sqlite3_reset(param_);
        if (!switchOn || groupFlag(code) != "S") return "OK";

        if (!host::EmptyString(picture)) {
            const std::int32_t m = service::TrdmControleSenha::Ver_Mask(picture, "[M");
            const std::int32_t u = service::TrdmControleSenha::Valida_Caracter(password, "L");
            const std::int32_t n = service::TrdmControleSenha::Ver_Mask(picture, "[N");
            const std::int32_t d = service::TrdmControleSenha::Valida_Caracter(password, "N");
            const std::int32_t l =
                service::TrdmControleSenha::Tamanho_Senha(host::Trim(picture).substr(0, 255));
            if (static_cast<std::size_t>(l) > host::Trim(password).size()) return "ERRO_TAMANHO";
            if ((m != 0 && u < m) || (n != 0 && d < n)) return "ERRO";
        }
        // The rules beyond the picture, as the service reads them: the check
        // and, when it is on, the name and the refused words.
        bind(rules_, 1, code);
        bool common = false;
        std::vector<std::string> words;
        for (int rc = sqlite3_step(rules_); rc == SQLITE_ROW; rc = sqlite3_step(rules_)) {
            common = text(rules_, 0) == "S";
            if (!common) break;
            if (words.empty()) words = service::personalWords(code, text(rules_, 4));
            if (sqlite3_column_type(rules_, 3) != SQLITE_NULL) words.push_back(text(rules_, 3));
        }
        sqlite3_reset(rules_);
        if (common && service::commonRule(password, words) != service::RuleCode::Met) return "ERRO";
        if (depth <= 0) return "OK";
        const std::string current = crypto_.CriptoPlus(password);
        const std::string legacy = crypto_.Cripto(password, host::Criptografa::kLegacyKey);
        // The password in use first.
        bind(operator_, 1, code);
        std::string inUse;
        if (sqlite3_step(operator_) == SQLITE_ROW) inUse = text(operator_, 1);
        sqlite3_reset(operator_);
        if (inUse == current || inUse == legacy) return "ERRO_REPETE";
        bind(history_, 1, code);
        std::string status = "OK";
        int rc = sqlite3_step(history_);
        if (rc == SQLITE_ROW) {
            for (int counter = 1; rc == SQLITE_ROW; ++counter) {
                const std::string stored = text(history_, 2);
                if (stored == current || stored == legacy) {
                    status = "ERRO_REPETE";
                    break;
                }
                if (counter == depth) break;
                rc = sqlite3_step(history_);
            }
        }
        sqlite3_reset(history_);
        return status;
    }

    void change(const std::string& code, const std::string& encoded, const std::string& web,
                const std::string& replaced) {
        char now[32];
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S.000", &local);
        check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db_);
        bind(update_, 1, encoded);
        bind(update_, 2, "A");
        bind(update_, 3, now);
        bind(update_, 4, web);
        bind(update_, 5, code);
        check(sqlite3_step(update_), db_, SQLITE_DONE);
        sqlite3_reset(update_);
        bind(insert_, 1, code);
        bind(insert_, 2, now);
        bind(insert_, 3, replaced);
        bind(insert_, 4, "I");
        check(sqlite3_step(insert_), db_, SQLITE_DONE);
        sqlite3_reset(insert_);
        check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
    }

private:
    bool currentOpens(const std::string& code, const std::string& typed) {
        bind(operator_, 1, code);
        check(sqlite3_step(operator_), db_, SQLITE_ROW);
        const bool opens = text(operator_, 2) != "I" && crypto_.SenhaOK(typed, text(operator_, 1));
        sqlite3_reset(operator_);
        return opens;
    }

    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* s = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                                 SQLITE_PREPARE_PERSISTENT, &s, nullptr),
              db_);
        return s;
    }
    void bind(sqlite3_stmt* s, int i, const std::string& v) {
        check(sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT), db_);
    }
    static std::string text(sqlite3_stmt* s, int col) {
        const auto* p = sqlite3_column_text(s, col);
        return p == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(p),
                                          static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
    }
    std::string groupFlag(const std::string& code) {
        bind(group_, 1, code);
        std::string flag;
        if (sqlite3_step(group_) == SQLITE_ROW) flag = text(group_, 0);
        sqlite3_reset(group_);
        if (host::EmptyString(flag)) return "N";
        for (char& c : flag) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return flag;
    }

    const host::Criptografa& crypto_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* param_ = nullptr;
    sqlite3_stmt* group_ = nullptr;
    sqlite3_stmt* history_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* operator_ = nullptr;
    sqlite3_stmt* event_ = nullptr;
    sqlite3_stmt* prune_ = nullptr;
    sqlite3_stmt* rules_ = nullptr;
};

// Any message of the form during the benchmark is a failure of it.
class NoMessages final : public host::MessageSink {
public:
    void show(const QString& text, int, const QString&) override { last = text.toStdString(); }
    std::string last;
};

// The form's logic on the data module, as the tool's `change` drives it.
struct Form {
    explicit Form(service::TrdmControleSenha& rdm)
        : services(rdm),
          logic(view,
                {services, sink, [](const QString&, bool, bool, int) -> QString { return {}; },
                 datetime::systemClock()}) {
        const Variant params[] = {Variant(kConfirmOperator)};
        logic.InicializaForm(params, 0, QString());
    }
    dialog::MemoryView view;
    NoMessages sink;
    dialog::DataModuleServices services;
    dialog::AlterarSenhaLogic logic;
};

struct World {
    std::unique_ptr<host::Criptografa> crypto;
    std::unique_ptr<service::TrdmControleSenha> rdm;
    std::unique_ptr<Raw> raw;
    // Two passwords the change benchmarks store in turn, encoded beforehand.
    std::string encoded[2];
    std::string web[2];
    std::unique_ptr<Form> form;
    // The confirmation's operator: its password now, and the next turn of the
    // cycle; both sides go on from where the other left it.
    std::string current;
    int turn = 0;
    std::string terminal;
};
World* world = nullptr;

void BM_Verdict_Service(benchmark::State& state) {
    for (auto _ : state) {
        const Variant v = service::getControleSenha(*world->rdm, kVerdictOperator, kPassword);
        if (v.asArray()[0].asString() != "OK") state.SkipWithError("unexpected verdict");
        benchmark::DoNotOptimize(v);
    }
}

// The same verdict with every rule on: the store's rules row, the
// operator's name, newest own change and the refused words read, the
// password looked up in the shipped table and against the personal words,
// its runs measured, and the history walked by days as well as by depth.
void BM_Verdict_ServiceAllRules(benchmark::State& state) {
    const auto setCheck = [](const char* flag) {
        const bool on = flag[0] == 'S';
        world->rdm->adcControleSenha.execute(
            QStringLiteral("UPDATE REGRASENHA SET IDLISTACOMUM = '%1', NRMAXREPETE = %2, "
                           "NRMAXSEQUEN = %3, NRDIFERSENHA = %4, NRDIASHIST = %5, "
                           "NRHORASMIN = %6")
                .arg(QLatin1String(flag), QLatin1String(on ? "3" : "NULL"),
                     QLatin1String(on ? "4" : "NULL"), QLatin1String(on ? "3" : "NULL"),
                     QLatin1String(on ? "90" : "NULL"), QLatin1String(on ? "1" : "NULL")));
    };
    setCheck("S");
    for (auto _ : state) {
        const Variant v = service::getControleSenha(*world->rdm, kVerdictOperator, kPassword);
        if (v.asArray()[0].asString() != "OK") state.SkipWithError("unexpected verdict");
        benchmark::DoNotOptimize(v);
    }
    setCheck("N");
}

// The common-password rule alone on a password and a few personal words:
// lower-casing, two lookups in the shipped table, the words compared.
void BM_BlocklistLookup(benchmark::State& state) {
    const std::vector<std::string> words{"op05000", "operador", "5000", "loja"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(service::commonRule(kPassword, words));
    }
}

void BM_Verdict_RawSqlite(benchmark::State& state) {
    for (auto _ : state) {
        const std::string status = world->raw->verdict(kVerdictOperator, kPassword);
        if (status != "OK") state.SkipWithError("unexpected verdict");
        benchmark::DoNotOptimize(status);
    }
}

void BM_Change_Service(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const int a = i++ % 2;
        const double now = datetime::now();
        const Variant r = service::setSenhaOperador(
            *world->rdm, QString::fromLatin1(kChangeOperator),
            QString::fromLatin1(world->encoded[a]), QString::fromLatin1(world->web[a]),
            QString::fromLatin1(world->encoded[1 - a]), now, now);
        if (!r.asString().empty()) state.SkipWithError(r.asString().c_str());
    }
}

void BM_Change_RawSqlite(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const int a = i++ % 2;
        world->raw->change(kChangeOperator, world->encoded[a], world->web[a],
                           world->encoded[1 - a]);
    }
}

// Cuts the operator's history back now and then, outside the timing.
void pruneNowAndThen(benchmark::State& state) {
    if (world->turn % kPruneEvery != 0) return;
    state.PauseTiming();
    world->raw->prune(kConfirmOperator);
    state.ResumeTiming();
}

void BM_Confirmation_Service(benchmark::State& state) {
    Form& f = *world->form;
    for (auto _ : state) {
        const std::string fresh = cyclePassword(++world->turn);
        const int closed = f.view.closed;
        f.logic.FormActivate();
        f.logic.setText(dialog::Field::Current, world->current);
        f.logic.setText(dialog::Field::New, fresh);
        f.logic.setText(dialog::Field::Confirmation, fresh);
        f.logic.sbtEnterClick();
        if (f.view.closed != closed + 1 || !f.logic.passwordChanged()) {
            state.SkipWithError(("not changed: " + f.sink.last).c_str());
            break;
        }
        world->current = fresh;
        pruneNowAndThen(state);
    }
}

void BM_Confirmation_RawSqlite(benchmark::State& state) {
    for (auto _ : state) {
        const std::string fresh = cyclePassword(++world->turn);
        if (!world->raw->confirm(kConfirmOperator, world->current, fresh, world->terminal)) {
            state.SkipWithError("not changed");
            break;
        }
        world->current = fresh;
        pruneNowAndThen(state);
    }
}

constexpr int kRepetitions = 9;
BENCHMARK(BM_Verdict_Service)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Verdict_ServiceAllRules)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BlocklistLookup)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Verdict_RawSqlite)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Change_Service)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Change_RawSqlite)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Confirmation_Service)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Confirmation_RawSqlite)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Shows the usual table and keeps each benchmark's median for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString dir = QDir::tempPath() + QStringLiteral("/controlesenha-bench");
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--store-dir" && i + 1 < argc) {
            dir = QString::fromLocal8Bit(argv[++i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    // The two sides' repetitions run interleaved, so a burst of load from
    // elsewhere on the machine falls on both alike.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());

    try {
        QDir().mkpath(dir + QStringLiteral("/config"));
        const auto key = bench::siteKeyBytes();
        QFile keyFile(dir + QStringLiteral("/config/site.key"));
        if (!keyFile.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write site.key");
        keyFile.write(QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex());
        keyFile.close();
        keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        World w;
        w.crypto = std::make_unique<host::Criptografa>(host::SiteKey::fromBytes(key));
        const QString path = dir + QStringLiteral("/policy-big.db");
        std::fprintf(stderr, "store %s: ", qPrintable(path));
        std::fflush(stderr);
        const bool built = bench::buildBigStore(path, {}, *w.crypto);
        std::fprintf(stderr, "%s\n", built ? "built" : "reused");

        w.rdm = std::make_unique<service::TrdmControleSenha>(
            host::HostSettings::at(dir + QStringLiteral("/config"), dir)
                .withStore(QStringLiteral("sqlite:") + path));
        w.rdm->adcControleSenha.setConnected(true);
        // A store built by an earlier version gets the event trail; the store
        // is tied to the benchmark's key.
        store::migrateSchema(w.rdm->adcControleSenha);
        service::recordFingerprint(*w.rdm);
        // The further rules' row, off: the all-rules verdict turns it on for its runs.
        w.rdm->adcControleSenha.execute(QStringLiteral(
            "INSERT INTO REGRASENHA (IDREGRASENHA, IDLISTACOMUM) SELECT 1, 'N' WHERE NOT EXISTS "
            "(SELECT 1 FROM REGRASENHA)"));
        w.raw = std::make_unique<Raw>(path, *w.rdm, *w.crypto);
        // The confirmation starts from the operator's first password, a
        // history of the usual size, and no block, whatever an earlier run left.
        w.current = "Atual-" + std::string(kConfirmOperator);
        w.rdm->adcControleSenha.execute(
            QStringLiteral("UPDATE OPERADOR SET IDSTATUSENHA = 'A', CDSENHOPER = '%1' WHERE "
                           "CDOPERADOR = '%2'")
                .arg(QString::fromLatin1(w.crypto->CriptoPlus(w.current)),
                     QLatin1String(kConfirmOperator)));
        // The rows earlier runs added go: the cycle's passwords would be repetitions.
        QStringList earlier{QString::fromLatin1(w.crypto->CriptoPlus(w.current))};
        for (int k = 0; k < kCycle; ++k) {
            earlier << QString::fromLatin1(w.crypto->CriptoPlus(cyclePassword(k)));
        }
        w.rdm->adcControleSenha.execute(
            QStringLiteral(
                "DELETE FROM CONTROLSENHA WHERE CDOPERADOR = '%1' AND CDSENHALT IN ('%2')")
                .arg(QLatin1String(kConfirmOperator), earlier.join(QStringLiteral("','"))));
        w.raw->prune(kConfirmOperator);
        w.terminal = service::Actor::thisTerminal().terminal;
        w.form = std::make_unique<Form>(*w.rdm);
        for (int i = 0; i < 2; ++i) {
            const std::string p = "Troca" + std::to_string(i) + "Senha";
            w.encoded[i] = w.crypto->CriptoPlus(p);
            w.web[i] = host::md5Hex(p);
        }
        world = &w;

        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto ratio = [&](const char* ours, const char* raw, double goal) {
            const auto a = reporter.medians.find(ours);
            const auto b = reporter.medians.find(raw);
            if (a == reporter.medians.end() || b == reporter.medians.end()) return;
            const double r = a->second / b->second;
            std::printf("%-24s %10.1f us  raw %10.1f us  ratio %.2f  (goal <= %.2f) %s\n", ours,
                        a->second / 1000, b->second / 1000, r, goal, r <= goal ? "met" : "MISSED");
        };
        ratio("BM_Verdict_Service", "BM_Verdict_RawSqlite", 1.2);
        ratio("BM_Verdict_ServiceAllRules", "BM_Verdict_Service", 1.2);
        if (const auto b = reporter.medians.find("BM_BlocklistLookup");
            b != reporter.medians.end()) {
            std::printf("%-24s %10.3f us  (goal < 2 us) %s\n", "BM_BlocklistLookup",
                        b->second / 1000, b->second < 2000 ? "met" : "MISSED");
        }
        ratio("BM_Change_Service", "BM_Change_RawSqlite", 1.2);
        ratio("BM_Confirmation_Service", "BM_Confirmation_RawSqlite", 1.2);
        w.form.reset();
        world = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_policy: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
