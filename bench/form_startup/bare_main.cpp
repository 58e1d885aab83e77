// The baseline: a bare Qt program showing a frameless modal dialog of the
// same size with the same number of child widgets (27; the checklist hidden
// as the form's is until needed, the notice line showing what the demo
// operator's form shows there), closed after its first paint. Its labels
// show the form's texts in the form's fonts: finding a font (and a
// substitute for one the terminal lacks) is Qt's work, the same for any
// program that draws this screen, so the comparison leaves it out.
//   bench_bare_dialog [SCALE] [STORE SITE-KEY PARAM-FILE]
// SCALE: every length times SCALE (default 1), as the form is drawn on a
// screen that scales it. With a store, before the dialog is built, the
// store work the form does at open, through SQLite's C interface at its
// plainest: the file opened, the session's four settings, the same reads
// of the operator, its group and branch, the policy, the wrong attempts,
// the encoding choice and the site key's fingerprint (the key file read
// and its HMAC-SHA-256 made with Qt's own), and the parameter file read.
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "bench/form_startup/FirstPaint.h"

namespace {

double k = 1.0;  // the scale

int px(int length) {
    return static_cast<int>(length * k + 0.5);
}

QRect at(int x, int y, int w, int h) {
    return {px(x), px(y), px(x + w) - px(x), px(y + h) - px(y)};
}

QFont font(const char* family, int pixels, bool bold) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px(pixels));
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The reads the form makes when it opens, as it words them.
constexpr const char* kReads[] = {
    "SELECT NRVERSAO, NRMEMORIA, NRTEMPO, NRPARALELO FROM ESQUEMASENHA "
    "WHERE DSESQUEMA = 'argon2id' ORDER BY NRVERSAO",
    "SELECT NRVERSAOATUAL, TPSENHAWEB FROM CONFIGSENHA WHERE IDCONFIGSENHA = 1",
    "SELECT DSIMPRESSAO FROM CHAVESITE WHERE IDCHAVESITE = 1",
    "SELECT CDSENHOPER, DTULTATUSENH FROM OPERADOR WHERE CDOPERADOR = ?1",
    "SELECT OP.CDOPERADOR, OP.NMOPERADOR, OP.CDSENHOPER, GR.DSSENHACAIXA, OP.IDOPERATIVO, "
    "OP.DTULTATUSENH, OP.IDSTATUSENHA, OP.DTULTACESOPER FROM OPERADOR OP, OPERGRUPOP OG, "
    "GRUPOPER GR WHERE (OP.CDOPERADOR = ?1) AND (OP.CDOPERADOR = OG.CDOPERADOR) "
    "AND (OG.CDGRUPOPER = GR.CDGRUPOPER)",
    "SELECT COUNT(*) AS NRFILIAL FROM FILIOPER WHERE (CDOPERADOR = ?1) AND (CDFILIAL = ?2)",
    "SELECT NRDIASEXPSEN, NRDIASAVISO, NRALTSENHREP, CDPICTSENHA, NRERROSENHA, QTMINSISINA, "
    "IDUTCTRLSEN FROM PARAMSENHA",
    "SELECT COUNT(*) AS NRTENTATIVAS FROM EVENTOSENHA WHERE CDOPERADOR = ?1 AND TPEVENTO = "
    "'wrong-password' AND NREVENTO > (SELECT COALESCE(MAX(NREVENTO), 0) FROM EVENTOSENHA "
    "WHERE CDOPERADOR = ?1 AND TPEVENTO IN ('changed', 'reset', 'unblocked'))",
    "SELECT OP.IDSTATUSENHA, OP.DTULTATUSENH, CASE WHEN (SELECT MAX(E.NREVENTO) FROM "
    "EVENTOSENHA E WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = 'reset') > "
    "COALESCE((SELECT MAX(E.NREVENTO) FROM EVENTOSENHA E WHERE E.CDOPERADOR = OP.CDOPERADOR "
    "AND E.TPEVENTO = 'changed'), 0) THEN 'S' ELSE 'N' END AS IDTROCAOBRIGATORIA, (SELECT "
    "COUNT(*) FROM EVENTOSENHA E WHERE E.CDOPERADOR = OP.CDOPERADOR AND E.TPEVENTO = "
    "'wrong-password' AND E.NREVENTO > (SELECT COALESCE(MAX(L.NREVENTO), 0) FROM EVENTOSENHA "
    "L WHERE L.CDOPERADOR = OP.CDOPERADOR AND L.TPEVENTO IN ('changed', 'reset', "
    "'unblocked'))) AS NRTENTATIVAS, PS.NRDIASEXPSEN, PS.NRDIASAVISO, PS.NRERROSENHA FROM "
    "OPERADOR OP LEFT JOIN (SELECT NRDIASEXPSEN, NRDIASAVISO, NRERROSENHA FROM PARAMSENHA "
    "LIMIT 1) PS ON 1 = 1 WHERE OP.CDOPERADOR = ?1",
};

// Fails loudly: a comparator that skipped its work would flatter nobody.
void must(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_bare_dialog: %s\n", what);
        std::exit(2);
    }
}

void storeWork(const char* store, const char* siteKey, const char* paramFile) {
    sqlite3* db = nullptr;
    must(sqlite3_open_v2(store, &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open");
    for (const char* setting : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
        must(sqlite3_exec(db, setting, nullptr, nullptr, nullptr) == SQLITE_OK, setting);
    }
    for (const char* sql : kReads) {
        sqlite3_stmt* st = nullptr;
        must(sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK, sql);
        const int params = sqlite3_bind_parameter_count(st);
        if (params >= 1) sqlite3_bind_text(st, 1, "DEMO        ", 12, SQLITE_STATIC);
        if (params >= 2) sqlite3_bind_text(st, 2, "001", 3, SQLITE_STATIC);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
        }
        must(rc == SQLITE_DONE, sql);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QFile key(QString::fromLocal8Bit(siteKey));
    must(key.open(QIODevice::ReadOnly), "site key");
    const QByteArray fingerprint = QMessageAuthenticationCode::hash(
        QByteArray("fingerprint\0controlesenha site key", 34),
        QByteArray::fromHex(key.readAll().trimmed()), QCryptographicHash::Sha256);
    must(fingerprint.size() == 32, "fingerprint");
    QFile params(QString::fromLocal8Bit(paramFile));
    must(params.open(QIODevice::ReadOnly) && !params.readAll().isEmpty(), "parameter file");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1) k = std::atof(argv[1]);
    if (argc > 4) storeWork(argv[2], argv[3], argv[4]);
    QDialog d(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    d.setObjectName(QStringLiteral("bare"));
    d.setFixedSize(px(537), px(296));
    d.setFont(font("MS Sans Serif", 11, false));
    auto* frame = new QFrame(&d);
    frame->setGeometry(at(0, 0, 537, 296));
    auto* title = new QLabel(QStringLiteral("Alterar Senha"), &d);
    title->setFont(font("Arial", 16, true));
    title->move(px(207), px(9));
    const char* const captions[] = {"Operador", "Nome", "Senha Atual", "Nova Senha",
                                    "Confirmar Senha"};
    const char* const values[] = {"DEMO", "Operador Demo", "", "", ""};
    for (int row = 0; row < 5; ++row) {
        const int top = 44 + row * 36;
        auto* caption = new QLabel(QString::fromLatin1(captions[row]), &d);
        caption->setFont(font("Arial", 13, true));
        caption->move(px(10), px(top + 8));
        (new QFrame(&d))->setGeometry(at(142, top, 307, 34));
        (new QWidget(&d))->setGeometry(at(143, top + 2, 304, 30));
        auto* value = new QLabel(QString::fromLatin1(values[row]), &d);
        value->setFont(font("Tahoma", 16, true));
        value->setGeometry(at(150, top + 5, 284, 24));
    }
    (new QPushButton(&d))->setGeometry(at(9, 234, 70, 46));
    (new QPushButton(&d))->setGeometry(at(459, 234, 70, 46));
    (new QPushButton(&d))->setGeometry(at(459, 43, 70, 46));
    auto* notice = new QLabel(QStringLiteral("Sua senha expira em 3 dia(s)."), &d);
    notice->setFont(font("Arial", 13, true));
    notice->setAlignment(Qt::AlignCenter);
    notice->setGeometry(at(85, 224, 368, 17));
    auto* checklist = new QWidget(&d);
    checklist->setGeometry(at(85, 242, 368, 50));
    checklist->hide();
    FirstPaint watch("bare", [&d] { d.done(QDialog::Rejected); });
    d.exec();
    return 0;
}
