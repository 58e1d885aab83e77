/*
 * Generates the large SQLite store that BigStoreShape describes, with passwords encoded through
 * the given Criptografa, and decides on reuse by counting rows rather than by a mark.
 * buildBigStore discards any file that fails the counts and creates the schema through the store
 * layer. It then writes one group, the policy row, and every operator with its membership, branch
 * and history inside one transaction, through a local Db wrapper. operatorCode and siteKeyBytes
 * give the codes and key that the benchmarks share, so their stores and comparisons line up.
 */
#include "bench/BigStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "store/Connection.h"
#include "store/Schema.h"

namespace cs::bench {
namespace {

// Unlike the wrapper in BenchStore, exec reports and frees the message from sqlite3_exec, and run
// resets without clearing bindings. That is enough here because every placeholder is bound again
// for each row.
class Db {
public:
    explicit Db(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("big store: ") + sqlite3_errmsg(db_));
        }
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string why = msg != nullptr ? msg : "?";
            sqlite3_free(msg);
            throw std::runtime_error("big store: " + why);
        }
    }
    // Gives -1 when the statement fails to prepare or yields no row.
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
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("big store: ") + sqlite3_errmsg(db_));
        }
        return st;
    }
    void run(sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) {
            throw std::runtime_error(std::string("big store: ") + sqlite3_errmsg(db_));
        }
        sqlite3_reset(st);
    }

private:
    sqlite3* db_ = nullptr;
};

void bindText(sqlite3_stmt* st, int i, const std::string& s) {
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString operatorCode(int n) {
    return QStringLiteral("OP%1").arg(n, 5, 10, QLatin1Char('0'));
}

bool buildBigStore(const QString& path, const BigStoreShape& shape,
                   const host::Criptografa& crypto) {
    // Computed in long long so that operators times history cannot overflow int; 10,000 × 100 =
    // 1,000,000.
    const long long rows = static_cast<long long>(shape.operators) * shape.historyPerOperator;
    if (QFile::exists(path)) {
        Db db(path);
        // The benchmark's own changes add rows; the generated ones stay.
        if (db.count("SELECT COUNT(*) FROM OPERADOR") == shape.operators &&
            db.count("SELECT COUNT(*) FROM CONTROLSENHA") >= rows) {
            return false;
        }
    }
    // Any file that fails the check is discarded whole; mkpath makes the folder for a first build.
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        store::Connection c;
        c.setConnectionString(QStringLiteral("sqlite:") + path);
        c.setCreateIfMissing(true);
        c.setConnected(true);
        store::createSchema(c);
    }
    Db db(path);
    // Built in place rather than in a side file. If a step throws, the transaction never commits,
    // so the file keeps the schema with no operators and fails the count check on the next call.
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = OFF");
    db.exec("BEGIN");
    db.exec(
        "INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, IDUTCTRSENOP) "
        "VALUES (1, 'Caixa', 'caixa', 'S')");
    db.exec(
        "INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, "
        "NRERROSENHA, QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 10, 'XXXXXXXX[M1][N1]', 3, "
        "10, 'S')");
    sqlite3_stmt* op = db.prepare(
        "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, DTULTATUSENH, "
        "IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, CDSENHAOPERWEB) VALUES (?, ?, ?, 'A', "
        "'2024-01-01 08:00:00.000', 'A', '2024-01-01 08:00:00.000', 'A', ?)");
    sqlite3_stmt* member = db.prepare(
        "INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) VALUES (?, 1, 'S')");
    sqlite3_stmt* branch =
        db.prepare("INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (?, '001')");
    sqlite3_stmt* hist = db.prepare(
        "INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, IDATUCTRLSENHA) "
        "VALUES (?, ?, ?, 'I')");
    char when[32];
    for (int n = 1; n <= shape.operators; ++n) {
        const std::string code = operatorCode(n).toStdString();
        // The current password is stored twice: as its CriptoPlus encoding and as md5Hex in the
        // web column.
        const std::string password = "Atual-" + code;
        bindText(op, 1, code);
        bindText(op, 2, "Operador " + code);
        bindText(op, 3, crypto.CriptoPlus(password));
        bindText(op, 4, host::md5Hex(password));
        db.run(op);
        bindText(member, 1, code);
        db.run(member);
        bindText(branch, 1, code);
        db.run(branch);
        for (int k = 1; k <= shape.historyPerOperator; ++k) {
            // One change a day back from 2023-12-31, k = 1 the newest.
            const int day = shape.historyPerOperator - k;
            std::snprintf(when, sizeof when, "2023-%02d-%02d %02d:00:00.000", 1 + day / 28 % 12,
                          1 + day % 28, day / 336 % 24);
            bindText(hist, 1, code);
            bindText(hist, 2, when);
            // History rows are encoded with the same crypto object as the current password.
            bindText(hist, 3, crypto.CriptoPlus("HIST-" + code + "-" + std::to_string(k)));
            db.run(hist);
        }
    }
    // Statements are finalized before COMMIT so that no open statement remains when the
    // transaction ends.
    for (sqlite3_stmt* st : {op, member, branch, hist}) sqlite3_finalize(st);
    db.exec("COMMIT");
    db.exec("ANALYZE");
    return true;
}

std::array<std::uint8_t, 32> siteKeyBytes() {
    std::array<std::uint8_t, 32> k{};
    // The key is derived from the index alone, so every call and every run yields the same 32
    // bytes. The largest byte is 31 * 7 + 3 = 220, which fits in uint8_t without wrapping.
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return k;
}

}  // namespace cs::bench
