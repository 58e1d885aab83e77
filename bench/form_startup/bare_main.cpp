// The baseline: a bare Qt program showing a frameless modal dialog of the
// same size with the same number of child widgets (27, two of them hidden as
// the form's notice and checklist are until needed), closed after its first
// paint.
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "bench/form_startup/FirstPaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog d(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    d.setObjectName(QStringLiteral("bare"));
    d.setFixedSize(537, 296);
    auto* frame = new QFrame(&d);
    frame->setGeometry(0, 0, 537, 296);
    auto* title = new QLabel(QStringLiteral("Alterar Senha"), &d);
    title->move(207, 9);
    for (int row = 0; row < 5; ++row) {
        const int top = 44 + row * 36;
        (new QLabel(QStringLiteral("Row"), &d))->move(10, top + 8);
        (new QFrame(&d))->setGeometry(142, top, 307, 34);
        (new QWidget(&d))->setGeometry(143, top + 2, 304, 30);
        (new QLabel(&d))->setGeometry(150, top + 5, 284, 24);
    }
    (new QPushButton(&d))->setGeometry(9, 234, 70, 46);
    (new QPushButton(&d))->setGeometry(459, 234, 70, 46);
    (new QPushButton(&d))->setGeometry(459, 43, 70, 46);
    auto* notice = new QLabel(&d);
    notice->setGeometry(85, 224, 368, 17);
    notice->hide();
    auto* checklist = new QWidget(&d);
    checklist->setGeometry(85, 242, 368, 50);
    checklist->hide();
    FirstPaint watch("bare", [&d] { d.done(QDialog::Rejected); });
    d.exec();
    return 0;
}
