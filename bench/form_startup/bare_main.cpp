// The baseline: a bare Qt program showing a frameless modal dialog of the
// same size with the same number of child widgets (27, two of them hidden as
// the form's notice and checklist are until needed), closed after its first
// paint. Its labels show the form's texts in the form's fonts: finding a
// font (and a substitute for one the terminal lacks) is Qt's work, the same
// for any program that draws this screen, so the comparison leaves it out.
//   bench_bare_dialog [SCALE]   every length times SCALE (default 1), as the
//                               form is drawn on a screen that scales it
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1) k = std::atof(argv[1]);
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
    auto* notice = new QLabel(&d);
    notice->setGeometry(at(85, 224, 368, 17));
    notice->hide();
    auto* checklist = new QWidget(&d);
    checklist->setGeometry(at(85, 242, 368, 50));
    checklist->hide();
    FirstPaint watch("bare", [&d] { d.done(QDialog::Rejected); });
    d.exec();
    return 0;
}
