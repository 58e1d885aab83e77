// The administrator's import of 10,000 operators into an empty SQLite store,
// and `operator list` of them at a terminal, each through the tool's own
// command in this process, beside the same inserts and the same select
// through SQLite's C interface. Rounds alternate the two sides. Prints the
// medians and the ratios (goals: import under 2 s, list under 100 ms, each at
// most 1.5 times the raw interface).
//
//   bench_admin [--dir DIR] [--operators N] [--rounds N]
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/Measure.h"
#include "host/Criptografa.h"
#include "host/HostSettings.h"
#include "service/Administration.h"
#include "service/TemporaryPassword.h"
#include "service/TrdmControleSenha.h"
#include "store/DateTime.h"
#include "store/Statement.h"
#include "store/StatementTexts.h"
#include "tools/controlesenha/Cli.h"

namespace cs::bench {
namespace {

// Same layout as the CSV rows and the raw import: n = 42 gives OP00042. Numbers above five digits
// widen the code rather than being cut.
QString code(int n) {
    return QStringLiteral("OP%1").arg(n, 5, 10, QLatin1Char('0'));
}

// One run of the tool; its output kept in memory, its status checked.
QString tool(const QStringList& args, const host::HostSettings& settings, bool terminal = false) {
    // Standard input is an empty string, and output and errors are collected in memory, so the
    // tool's printing costs no terminal I/O. The terminal flag is passed through in the options.
    QString input;
    QString out;
    QString err;
    QTextStream in(&input);
    QTextStream o(&out);
    QTextStream e(&err);
    const int status =
        cli::run(args, settings, {in, o, e, nullptr, terminal, QStringLiteral("pt")});
    o.flush();
    e.flush();
    // A nonzero status throws with the tool's error text, which ends the whole benchmark through
    // main's catch.
    if (status != 0) {
        throw std::runtime_error("controlesenha " + args.join(u' ').toStdString() + ": " +
                                 err.toStdString());
    }
    return out;
}

// A folder with a site key and an empty store with group 1.
host::HostSettings freshStore(const QString& dir) {
    // Every call starts from nothing. It wipes the folder, writes a site key file with fixed
    // content and owner-only permissions, then runs the tool's init and adds group 1 with control
    // 'S'.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/config"));
    QFile key(dir + QStringLiteral("/config/site.key"));
    if (!key.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write site.key");
    key.write(QByteArray(64, '7'));
    key.close();
    // Permissions are set after close, on the file as written.
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const host::HostSettings settings =
        host::HostSettings::at(dir + QStringLiteral("/config"), dir)
            .withStore(QStringLiteral("sqlite:") + dir + QStringLiteral("/store.db"));
    tool({QStringLiteral("init")}, settings);
    tool({QStringLiteral("group"), QStringLiteral("add"), QStringLiteral("1"),
          QStringLiteral("--name"), QStringLiteral("Caixa"), QStringLiteral("--control"),
          QStringLiteral("S")},
         settings);
    return settings;
}

class Raw {
public:
    explicit Raw(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            throw std::runtime_error("raw: cannot open the store");
        }
        // The session our layer prepares.
        for (const char* pragma : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                   "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
            sqlite3_exec(db_, pragma, nullptr, nullptr, nullptr);
        }
    }
    ~Raw() { sqlite3_close_v2(db_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("raw: ") + sqlite3_errmsg(db_));
        }
        return s;
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("raw: ") + sqlite3_errmsg(db_));
        }
    }
    static void text(sqlite3_stmt* s, int i, const std::string& t) {
        sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    // Bindings are not cleared, since every placeholder of each statement is bound again before
    // each step.
    static void run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("raw: a statement failed");
        sqlite3_reset(s);
    }

private:
    sqlite3* db_ = nullptr;
};

// The import's writes through the C interface: each new operator's first
// password made and encoded as the tool does, its row, main group, branch
// and event, and the import's event, in one transaction.
void rawImport(const QString& path, int operators, const host::Criptografa& crypto) {
    Raw raw(path);
    // One timestamp is taken before the loop and shared by every event row, including the closing
    // one.
    const std::string now = datetime::toStoreText8(datetime::now());
    sqlite3_stmt* op = raw.prepare(
        "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, DTULTATUSENH, "
        "IDSTATUSENHA, IDATUOPERADOR, CDSENHAOPERWEB) VALUES (?, ?, ?, 'A', NULL, 'A', 'A', ?)");
    sqlite3_stmt* group = raw.prepare(
        "INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) VALUES (?, 1, 'S')");
    sqlite3_stmt* branch =
        raw.prepare("INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (?, '001')");
    sqlite3_stmt* event = raw.prepare(
        "INSERT INTO EVENTOSENHA (CDOPERADOR, DTEVENTO, TPEVENTO, NMTERMINAL, NMUSUARIOSO, "
        "DSDETALHE) VALUES (?, ?, ?, 'bench', 'bench', 'imported')");
    // BEGIN IMMEDIATE takes the write lock at once, and the whole import is a single transaction,
    // as a single commit is what the tool's import is measured against.
    raw.exec("BEGIN IMMEDIATE");
    for (int n = 1; n <= operators; ++n) {
        const std::string c = code(n).toStdString();
        // A fresh temporary password per operator from the same service function, so the raw side
        // pays the same generation and encoding work: CriptoPlus plus md5Hex.
        const std::string password = service::temporaryPassword(1, 1, 8);
        Raw::text(op, 1, c);
        Raw::text(op, 2, "Operador " + c);
        Raw::text(op, 3, crypto.CriptoPlus(password));
        Raw::text(op, 4, host::md5Hex(password));
        Raw::run(op);
        Raw::text(group, 1, c);
        Raw::run(group);
        Raw::text(branch, 1, c);
        Raw::run(branch);
        Raw::text(event, 1, c);
        Raw::text(event, 2, now);
        Raw::text(event, 3, "operator-added");
        Raw::run(event);
    }
    // The closing 'imported' event belongs to no operator: position 1, still bound to the last
    // code, is rebound to NULL.
    sqlite3_bind_null(event, 1);
    Raw::text(event, 2, now);
    Raw::text(event, 3, "imported");
    Raw::run(event);
    raw.exec("COMMIT");
    for (sqlite3_stmt* s : {op, group, branch, event}) sqlite3_finalize(s);
}

// The list's two statements (the operators with their situation's facts,
// then every branch) through the C interface, every column of every row read.
std::size_t rawList(const QString& path, const QString& operatorsSql, const QString& branchesSql) {
    Raw raw(path);
    std::size_t bytes = 0;
    // Both texts come from the store layer's Query objects and carry named parameters. These are
    // replaced with literals ('S' for :P_TODOS, an empty string for :P_CDOPERADOR) so the C
    // interface runs the same SQL without binding anything.
    for (const QString& sql : {operatorsSql, branchesSql}) {
        QString text = sql;
        text.replace(QStringLiteral(":P_TODOS"), QStringLiteral("'S'"));
        text.replace(QStringLiteral(":P_CDOPERADOR"), QStringLiteral("''"));
        sqlite3_stmt* s = raw.prepare(text.toUtf8().constData());
        // Every column of every row is fetched as text and its length summed, so SQLite does the
        // same conversion work as a reader that uses every value; NULL columns add nothing.
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const unsigned char* v = sqlite3_column_text(s, i);
                if (v != nullptr) bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, i));
            }
        }
        sqlite3_finalize(s);
    }
    return bytes;
}

}  // namespace
}  // namespace cs::bench

int main(int argc, char** argv) {
    using namespace cs;
    using namespace cs::bench;
    QString dir = QDir::tempPath() + QStringLiteral("/bench-admin");
    int operators = 10000;
    int rounds = 5;
    // Options are read in name–value pairs. An unknown name is skipped together with its value,
    // and a final name with no value after it is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir") dir = QString::fromLocal8Bit(argv[i + 1]);
        if (a == "--operators") operators = std::stoi(argv[i + 1]);
        if (a == "--rounds") rounds = std::stoi(argv[i + 1]);
    }
    try {
        // The file the tool reads: one group, one branch each.
        QDir().mkpath(dir);
        // A header, then one line per operator, such as "OP00001,Operador OP00001,1,001": group 1
        // and branch 001 for each.
        const QString csv = dir + QStringLiteral("/operators.csv");
        {
            QFile f(csv);
            if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the file");
            QByteArray bytes = "code,name,group,branches\n";
            for (int n = 1; n <= operators; ++n) {
                bytes += code(n).toUtf8() + ",Operador " + code(n).toUtf8() + ",1,001\n";
            }
            f.write(bytes);
        }
        Samples import;
        Samples list;
        Samples read;  // the list's read alone: the service call, on an open session
        // Both stores are rebuilt every round, so every import starts from an empty store that
        // holds only group 1.
        for (int r = 0; r < rounds; ++r) {
            const QString oursDir = dir + QStringLiteral("/ours");
            const host::HostSettings ours = freshStore(oursDir);
            // The previous round's passwords file is removed before the import names it again.
            QFile::remove(dir + QStringLiteral("/passwords.csv"));
            // The figure covers the whole tool command, from argument handling to its own commit.
            Clock::time_point start = Clock::now();
            tool({QStringLiteral("import"), csv, QStringLiteral("--new-branch"),
                  QStringLiteral("--passwords"), dir + QStringLiteral("/passwords.csv")},
                 ours);
            import.ours.push_back(microsecondsSince(start));

            const QString rawDir = dir + QStringLiteral("/raw");
            (void)freshStore(rawDir);
            const host::Criptografa crypto(
                host::SiteKey::load(rawDir + QStringLiteral("/config/site.key")));
            start = Clock::now();
            rawImport(rawDir + QStringLiteral("/store.db"), operators, crypto);
            import.raw.push_back(microsecondsSince(start));

            // The list at a terminal, of the store the tool filled.
            start = Clock::now();
            // Timed with the terminal flag on. The output must hold at least one line per
            // operator, or the round is refused.
            const QString table =
                tool({QStringLiteral("operator"), QStringLiteral("list")}, ours, true);
            list.ours.push_back(microsecondsSince(start));
            if (table.count(u'\n') < operators) throw std::runtime_error("the list is short");

            service::TrdmControleSenha rdm(ours);
            // The statement texts are taken from the Query objects the service uses, so rawList
            // runs exactly that SQL.
            store::Query opList(rdm.adcControleSenha, store::texts::operatorList());
            store::Query brList(rdm.adcControleSenha, store::texts::operatorBranches());
            rdm.adcControleSenha.setConnected(true);
            const QString opSql = opList.sql();
            const QString brSql = brList.sql();
            (void)service::operators(rdm, service::Actor::administrator());
            start = Clock::now();
            const std::size_t got = service::operators(rdm, service::Actor::administrator()).size();
            read.ours.push_back(microsecondsSince(start));
            if (got != static_cast<std::size_t>(operators)) throw std::runtime_error("short read");
            // The session is closed before the raw side opens the same file.
            rdm.adcControleSenha.setConnected(false);
            start = Clock::now();
            (void)rawList(oursDir + QStringLiteral("/store.db"), opSql, brSql);
            list.raw.push_back(microsecondsSince(start));
            read.raw.push_back(list.raw.back());
        }
        // Each ratio is a quotient of medians, ours over raw, so values above 1 mean the tool's
        // path is slower.
        const auto report = [](const char* what, const Samples& s) {
            std::printf("%-28s ours %9.1f ms   raw %9.1f ms   ratio %.2f\n", what,
                        median(s.ours) / 1000.0, median(s.raw) / 1000.0,
                        median(s.ours) / median(s.raw));
        };
        std::printf("%d operators, %d rounds, medians\n", operators, rounds);
        report("import", import);
        report("operator list (terminal)", list);
        report("  its read (service call)", read);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_admin: %s\n", e.what());
        return 1;
    }
    return 0;
}
