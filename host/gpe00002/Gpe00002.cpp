#include "host/gpe00002/Gpe00002.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "host/Secret.h"
#include "host/ui/Blendedshape.h"

namespace cs::host {

TecladoAlfaNumericoFn TecladoAlfaNumerico = [](const QString& initial, bool, bool, int) {
    return showTouchKeyboard(initial, QApplication::activeWindow());
};

namespace {

constexpr int kKey = 56;  // a fingertip's size at 96 dots per inch

struct KeyDef {
    const char* name;  // object name suffix
    char16_t ch;       // the character typed, 0 for the function keys
    int row, column, span;
};

// Five rows; letters are typed in lower case unless shift is on.
const KeyDef kKeys[] = {
    {"1", u'1', 0, 0, 1},
    {"2", u'2', 0, 1, 1},
    {"3", u'3', 0, 2, 1},
    {"4", u'4', 0, 3, 1},
    {"5", u'5', 0, 4, 1},
    {"6", u'6', 0, 5, 1},
    {"7", u'7', 0, 6, 1},
    {"8", u'8', 0, 7, 1},
    {"9", u'9', 0, 8, 1},
    {"0", u'0', 0, 9, 1},
    {"Apagar", 0, 0, 10, 1},
    {"Q", u'q', 1, 0, 1},
    {"W", u'w', 1, 1, 1},
    {"E", u'e', 1, 2, 1},
    {"R", u'r', 1, 3, 1},
    {"T", u't', 1, 4, 1},
    {"Y", u'y', 1, 5, 1},
    {"U", u'u', 1, 6, 1},
    {"I", u'i', 1, 7, 1},
    {"O", u'o', 1, 8, 1},
    {"P", u'p', 1, 9, 1},
    {"Hifen", u'-', 1, 10, 1},
    {"A", u'a', 2, 0, 1},
    {"S", u's', 2, 1, 1},
    {"D", u'd', 2, 2, 1},
    {"F", u'f', 2, 3, 1},
    {"G", u'g', 2, 4, 1},
    {"H", u'h', 2, 5, 1},
    {"J", u'j', 2, 6, 1},
    {"K", u'k', 2, 7, 1},
    {"L", u'l', 2, 8, 1},
    {"Cedilha", u'\u00e7', 2, 9, 1},
    {"Sublinhado", u'_', 2, 10, 1},
    {"Shift", 0, 3, 0, 1},
    {"Z", u'z', 3, 1, 1},
    {"X", u'x', 3, 2, 1},
    {"C", u'c', 3, 3, 1},
    {"V", u'v', 3, 4, 1},
    {"B", u'b', 3, 5, 1},
    {"N", u'n', 3, 6, 1},
    {"M", u'm', 3, 7, 1},
    {"Virgula", u',', 3, 8, 1},
    {"Ponto", u'.', 3, 9, 1},
    {"Barra", u'/', 3, 10, 1},
    {"ContraBarra", u'\\', 4, 0, 1},
    {"Espaco", u' ', 4, 1, 6},
    {"Cancelar", 0, 4, 7, 2},
    {"OK", 0, 4, 9, 2},
};

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || c == u'\u00e7';
}

// The characters the keyboard types from a physical key as well.
bool typeable(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u',' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'\\' ||
           u == u'_' || (u >= u'a' && u <= u'z') || u == u'\u00c7' || u == u'\u00e7';
}

}  // namespace

TouchKeyboard::TouchKeyboard(const QString& initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), text_(initial) {
    setObjectName(QStringLiteral("TouchKeyboard"));
    setWindowTitle(tr("Teclado"));
    setModal(true);
    setStyleSheet(QStringLiteral(
        "cs--host--TouchKeyboard { background: white; border: 2px solid rgb(204,91,44); }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);

    visor_ = new QLabel(this);
    visor_->setObjectName(QStringLiteral("visor"));
    visor_->setMinimumHeight(40);
    visor_->setStyleSheet(QStringLiteral(
        "QLabel { background: silver; color: black; font: bold 22px; border-radius: 6px; "
        "padding: 0 8px; }"));
    outer->addWidget(visor_);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    outer->addLayout(grid);
    QFont keyFont = font();
    keyFont.setStyleHint(QFont::SansSerif);
    keyFont.setPixelSize(22);
    keyFont.setBold(true);
    for (const KeyDef& k : kKeys) {
        auto* b = new TBlendedBitBtn(this);
        const QString name = QLatin1String(k.name);
        b->setObjectName(QStringLiteral("tecla") + name);
        b->setFont(keyFont);
        b->setFillColor(QColor(80, 80, 80));
        b->setMinimumSize(kKey * k.span + 6 * (k.span - 1), kKey);
        b->setAutoRepeat(k.ch == 0 && name == QLatin1String("Apagar"));
        if (k.ch != 0) {
            b->setText(k.ch == u' ' ? QString() : QString(QChar(k.ch)));
            const char16_t ch = k.ch;
            connect(b, &QAbstractButton::clicked, this, [this, ch] { type(QChar(ch)); });
            if (isLetter(k.ch)) letterKeys_.push_back(b);
        } else if (name == QLatin1String("Apagar")) {
            b->setPicture(QStringLiteral(":/pictures/backspace.svg"));
            connect(b, &QAbstractButton::clicked, this, &TouchKeyboard::backspace);
        } else if (name == QLatin1String("Shift")) {
            b->setPicture(QStringLiteral(":/pictures/shift.svg"));
            b->setCheckable(true);
            connect(b, &QAbstractButton::clicked, this, &TouchKeyboard::toggleShift);
        } else if (name == QLatin1String("OK")) {
            b->setPicture(QStringLiteral(":/pictures/check.svg"));
            b->setFillColor(QColor(34, 221, 100));
            connect(b, &QAbstractButton::clicked, this, [this] { finish(true); });
        } else if (name == QLatin1String("Cancelar")) {
            b->setPicture(QStringLiteral(":/pictures/cross.svg"));
            b->setFillColor(QColor(238, 62, 17));
            connect(b, &QAbstractButton::clicked, this, [this] { finish(false); });
        }
        grid->addWidget(b, k.row, k.column, 1, k.span);
    }
    refresh();
    adjustSize();
}

TouchKeyboard::~TouchKeyboard() {
    wipe(text_);
}

QString TouchKeyboard::takeText() {
    QString out = std::move(text_);
    text_ = QString();
    return out;
}

void TouchKeyboard::type(QChar c) {
    if (shift_ && isLetter(c.unicode())) c = c.toUpper();
    text_.append(c);
    refresh();
}

void TouchKeyboard::backspace() {
    if (!text_.isEmpty()) {
        text_[text_.size() - 1] = QChar(u' ');
        text_.chop(1);
    }
    refresh();
}

void TouchKeyboard::toggleShift() {
    shift_ = !shift_;
    if (auto* b = findChild<TBlendedBitBtn*>(QStringLiteral("teclaShift"))) {
        b->setChecked(shift_);
        b->setFillColor(shift_ ? QColor(30, 30, 30) : QColor(80, 80, 80));
    }
    for (TBlendedBitBtn* b : letterKeys_) {
        b->setText(shift_ ? b->text().toUpper() : b->text().toLower());
    }
}

void TouchKeyboard::finish(bool ok) {
    if (!ok) wipe(text_);
    done(ok ? Accepted : Rejected);
}

void TouchKeyboard::refresh() {
    visor_->setText(QString(text_.size(), QLatin1Char('*')));
}

void TouchKeyboard::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            finish(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finish(true);
            return;
        case Qt::Key_Backspace:
            backspace();
            return;
        default:
            break;
    }
    const QString t = e->text();
    if (t.size() == 1 && typeable(t.front())) {
        text_.append(t.front());
        refresh();
    }
}

// The window manager's close request cancels.
void TouchKeyboard::closeEvent(QCloseEvent* e) {
    wipe(text_);
    QDialog::closeEvent(e);
}

QString showTouchKeyboard(const QString& initial, QWidget* parent) {
    TouchKeyboard kbd(initial, parent);
    const QRect area = parent != nullptr ? parent->frameGeometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect();
    if (area.isValid()) kbd.move(area.center() - kbd.rect().center());
    if (kbd.exec() != QDialog::Accepted) return {};
    return kbd.takeText();
}

}  // namespace cs::host
