/*
 * Builds a generated SQLite store of a chosen size for the benchmarks, and reuses the one on disk
 * when its user_version already carries that size's mark. ensureBenchStore compares the existing
 * file's mark with fingerprint. Otherwise it creates the schema through the store layer in a side
 * file and fills it with fill through a raw Db handle, in one transaction that sets the mark last.
 * It then renames the side file over the path. A fill that throws never reaches the rename, and
 * the next call removes the leftover side file and starts again.
 */
#include "BenchStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "Connection.h"
#include "DateTime.h"
#include "Schema.h"

namespace cs::bench {
namespace {

// Marks a complete store of one size, in SQLite's user_version.
int fingerprint(BenchStoreSize size) {
    // With the defaults, 10,000 operators and 100 history rows give 10,000,100.
    return size.operators * 1000 + size.historyPerOperator;
}

// Owns one sqlite3 handle. Every failing call throws with SQLite's own message, and the destructor
// closes the handle, so an exception thrown out of fill still closes the file.
class Db {
public:
    // Opens without SQLITE_OPEN_CREATE, so the file must already exist; ensureBenchStore creates
    // it through the schema step before fill runs.
    explicit Db(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            fail("open");
        }
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    // Returns the first column of the first row, or -1 when no row comes back.
    int scalar(const char* sql) {
        sqlite3_stmt* s = prepare(sql);
        const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return v;
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail(sql);
        return s;
    }
    // Steps a prepared insert once, then resets it and clears its bindings so the same statement
    // can take the next row's values.
    void run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) fail("insert");
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("bench store: ") + what + ": " + sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as "Operador " + code can be
// bound safely before the step.
void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void fill(const QString& path, BenchStoreSize size) {
    Db db(path);
    // Journal and sync are off because the file is a side file that replaces the store only after
    // the whole fill has committed.
    db.exec("PRAGMA journal_mode = OFF");
    db.exec("PRAGMA synchronous = OFF");
    db.exec("BEGIN");
    db.exec(
        "INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, "
        "NRERROSENHA, QTMINSISINA, IDUTCTRLSEN) VALUES (90, 5, 3, 'XXXXXX[M1][N1]', 3, 10, 'S')");
    // Odd groups get 'S' in the last column and even groups 'N'; operators are spread over the ten
    // groups by i % 10 + 1.
    for (int g = 1; g <= 10; ++g) {
        const std::string sql = "INSERT INTO GRUPOPER VALUES (" + std::to_string(g) + ", 'Grupo " +
                                std::to_string(g) + "', 'senha de caixa do grupo " +
                                std::to_string(g) + "', '" + (g % 2 ? "S" : "N") + "')";
        db.exec(sql.c_str());
    }
    sqlite3_stmt* op = db.prepare(
        "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, IDOPERATIVO, DTULTATUSENH, "
        "IDSTATUSENHA, DTULTACESOPER, IDATUOPERADOR, CDSENHAOPERWEB) "
        "VALUES (?, ?, ?, 'A', ?, 'A', ?, 'A', ?)");
    sqlite3_stmt* member = db.prepare(
        "INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) VALUES (?, ?, 'S')");
    sqlite3_stmt* branch = db.prepare("INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (?, ?)");
    sqlite3_stmt* history = db.prepare(
        "INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, CDSENHALT, IDATUCTRLSENHA) "
        "VALUES (?, ?, ?, 'I')");
    const double start = 44927.0;  // 2023-01-01
    char encoded[32];              // 20 characters used
    for (int i = 0; i < size.operators; ++i) {
        const std::string code = benchOperatorCode(i);
        // 'E' followed by i padded to 19 digits, 20 characters in all: i = 42 gives
        // E0000000000000000042.
        std::snprintf(encoded, sizeof encoded, "E%019d", i);
        // The day cycles over 365 days from start, and the fraction of a day grows with i: i = 400
        // gives start + 35 + 400/86400.
        const std::string when =
            datetime::toStoreText(start + i % 365 + (i % 86'400) / 86'400.0).toStdString();
        bindText(op, 1, code);
        bindText(op, 2, "Operador " + code);
        bindText(op, 3, encoded);
        bindText(op, 4, when);
        bindText(op, 5, when);
        bindText(op, 6, std::string(32, 'a'));
        db.run(op);
        bindText(member, 1, code);
        sqlite3_bind_int(member, 2, i % 10 + 1);
        db.run(member);
        for (const char* b : {"001", "002"}) {
            // Branch "002" is skipped for odd i, so every operator gets "001" and only the even
            // ones also get "002".
            if (b[2] == '2' && i % 2) continue;
            bindText(branch, 1, code);
            bindText(branch, 2, b);
            db.run(branch);
        }
        for (int k = 0; k < size.historyPerOperator; ++k) {
            // 'H', then i in 9 digits and k in 10; the dates step 3.5 days per k, offset by (i %
            // 1000)/1000 of a day.
            std::snprintf(encoded, sizeof encoded, "H%09d%010d", i, k);
            bindText(history, 1, code);
            bindText(history, 2,
                     datetime::toStoreText(start + k * 3.5 + (i % 1000) / 1000.0).toStdString());
            bindText(history, 3, encoded);
            db.run(history);
        }
    }
    for (sqlite3_stmt* s : {op, member, branch, history}) sqlite3_finalize(s);
    // The mark is set inside the transaction, so it becomes visible only together with all the
    // rows.
    const std::string mark = "PRAGMA user_version = " + std::to_string(fingerprint(size));
    db.exec(mark.c_str());
    db.exec("COMMIT");
    // ANALYZE runs after the commit, so the query planner has statistics for the filled tables.
    db.exec("ANALYZE");
}

}  // namespace

std::string benchOperatorCode(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "OP%05d", i);
    return code;
}

bool ensureBenchStore(const QString& path, BenchStoreSize size) {
    if (QFileInfo::exists(path)) {
        Db db(path);
        if (db.scalar("PRAGMA user_version") == fingerprint(size)) return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = path + QStringLiteral(".building");
    // A side file left by an earlier failed build is removed before the schema is created in it.
    QFile::remove(building);
    {
        store::Connection c;
        c.setConnectionString(QStringLiteral("sqlite:") + building);
        c.setCreateIfMissing(true);
        c.setConnected(true);
        store::createSchema(c);
    }
    fill(building, size);
    // QFile::rename does not overwrite an existing file, so the old store and its WAL and
    // shared-memory files are removed first; this also keeps a stale journal from pairing with the
    // new file.
    QFile::remove(path);
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    if (!QFile::rename(building, path)) {
        throw std::runtime_error("bench store: cannot move the new store into place");
    }
    return true;
}

}  // namespace cs::bench
