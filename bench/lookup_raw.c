/* The two reads of `controlesenha lookup` at their plainest, through SQLite's
 * C interface: the operator record and its branch count, bound as the lookup
 * binds them, printed as text. The comparator of bench/lookup_process.sh.
 *
 *   lookup_raw STORE_FILE CODE BRANCH
 */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

static const char kOperator[] =
    "SELECT\r\n"
    "   OP.CDOPERADOR, OP.NMOPERADOR, OP.CDSENHOPER, GR.DSSENHACAIXA, OP.IDOPERATIVO,\r\n"
    "   OP.DTULTATUSENH, OP.IDSTATUSENHA, OP.DTULTACESOPER\r\n"
    "FROM\r\n"
    "   OPERADOR OP, OPERGRUPOP OG, GRUPOPER GR\r\n"
    "WHERE\r\n"
    "   (OP.CDOPERADOR = ?1)\r\n"
    "AND(OP.CDOPERADOR = OG.CDOPERADOR)\r\n"
    "AND(OG.CDGRUPOPER = GR.CDGRUPOPER)";
static const char kBranch[] =
    "SELECT\r\n"
    "   COUNT(*) AS NRFILIAL\r\n"
    "FROM\r\n"
    "   FILIOPER\r\n"
    "WHERE (CDOPERADOR = ?1)\r\n"
    "  AND (CDFILIAL   = ?2)";

/* Runs one statement with its text parameters and prints its rows; the first
 * column of the first row is kept in `first` when given. */
static int run(sqlite3* db, const char* sql, const char* a, const char* b, char* first,
               size_t size) {
    sqlite3_stmt* stmt = NULL;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, NULL);
    if (rc != SQLITE_OK) return rc;
    sqlite3_bind_text(stmt, 1, a, -1, SQLITE_STATIC);
    if (b != NULL) sqlite3_bind_text(stmt, 2, b, -1, SQLITE_STATIC);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            const unsigned char* v = sqlite3_column_text(stmt, i);
            printf("%s%s", i > 0 ? "|" : "", v != NULL ? (const char*)v : "");
            if (i == 0 && first != NULL && first[0] == '\0' && v != NULL) {
                snprintf(first, size, "%s", (const char*)v);
            }
        }
        putchar('\n');
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s STORE_FILE CODE BRANCH\n", argv[0]);
        return 2;
    }
    /* The lookup binds the 12-character form of the code for the operator. */
    char padded[13];
    snprintf(padded, sizeof padded, "%-12.12s", argv[2]);
    sqlite3* db = NULL;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL);
    if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 10000);
    /* The branch is looked up by the code as stored, as the lookup does. */
    char stored[64] = "";
    if (rc == SQLITE_OK) rc = run(db, kOperator, padded, NULL, stored, sizeof stored);
    if (rc == SQLITE_OK && stored[0] != '\0') rc = run(db, kBranch, stored, argv[3], NULL, 0);
    if (rc != SQLITE_OK) fprintf(stderr, "lookup_raw: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}
