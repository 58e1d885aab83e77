/*
 * Provides an on-screen password keyboard as a frameless modal dialog, and the sizing and
 * placement that fit it beside the calling form. TouchKeyboard builds its keys from a static
 * table, keeps the typed text in text_, shows it only as asterisks and emits textEdited after each
 * change; shift moves between off, once and locked. keyboardSize, keyScale and placeKeyboard
 * compute a size and a screen position. showTouchKeyboard ties them together: it measures the
 * form's screen, may move the form, runs the dialog, then moves the form back and reactivates it.
 * TecladoAlfaNumerico holds the routine callers use, starting with the built-in one.
 */
#include "host/gpe00002/Gpe00002.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <algorithm>

#include "host/Consiste.h"
#include "host/Secret.h"
#include "host/ui/Blendedshape.h"
#include "host/ui/MaskLabel.h"
#include "host/ui/ScreenScale.h"
#include "host/ui/WindowPlace.h"

namespace cs::host {
namespace {

// Adapts the simple overload to the routine signature; the two flags and the number are ignored,
// and a cancel yields an empty string.
QString ownRoutine(const QString& initial, bool, bool, int) {
    return showTouchKeyboard(initial, QApplication::activeWindow());
}
using RoutinePointer = QString (*)(const QString&, bool, bool, int);

}  // namespace

// Replaceable routine, starting out as the built-in keyboard.
TecladoAlfaNumericoFn TecladoAlfaNumerico = &ownRoutine;

bool tecladoAlfaNumericoIsOwn() noexcept {
    // held is null when the routine holds any other kind of callable, such as a lambda, so the
    // answer is then false.
    const RoutinePointer* held = TecladoAlfaNumerico.target<RoutinePointer>();
    return held != nullptr && *held == &ownRoutine;
}

namespace {

// The measures of the two sizes, in pixels at 96 dots per inch.
struct Measures {
    int key;      // a key's side: 56 is a fingertip's size
    int spacing;  // between keys
    int margin;   // around everything
    int header;   // the row of the field's name and the display
    int keyFont, fieldFont, visorFont;
};
// Large is tried first when placing, and compact is the fallback when large does not fit.
constexpr Measures kLarge{56, 6, 10, 40, 22, 18, 22};
constexpr Measures kCompact{44, 4, 6, 32, 18, 15, 18};
// These match the row and column indices of kKeys: columns 0 to 10, rows 0 to 4.
constexpr int kColumns = 11, kRows = 5;
constexpr int kFieldColumns = 4;  // the field's name takes the width of four keys
constexpr int kGap = 6;           // between the form and the keyboard

// The keyboard's texts, under the context its class name gives at run time
// (spelt out at each text, so that lupdate files them under the same one).
QString translated(const char* text) {
    // The context string must match the one in each QT_TRANSLATE_NOOP, or the lookup finds no
    // translation.
    return QCoreApplication::translate("cs::host::TouchKeyboard", text);
}

// The measures at a scale, each rounded to whole pixels.
Measures measures(KeyboardSize size, double scale) {
    const Measures& m = size == KeyboardSize::Large ? kLarge : kCompact;
    // Rounds half up: at scale 1.25 a 44-pixel key gives 55.5, so 55, and a 6-pixel spacing gives
    // 8.
    const auto px = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
    return {px(m.key),     px(m.spacing),   px(m.margin),   px(m.header),
            px(m.keyFont), px(m.fieldFont), px(m.visorFont)};
}

const QColor kKeyFill(80, 80, 80);
const QColor kShiftOnceFill(30, 30, 30);
// Equals the outline colour, so a locked shift matches the frame drawn in paintEvent.
const QColor kShiftLockedFill(204, 91, 44);
const QColor kOutline(204, 91, 44);

struct KeyDef {
    const char* name;  // object name suffix
    char16_t ch;       // the character typed, 0 for the function keys
    // span is how many columns the key covers; the spacing between those columns is added to its
    // width.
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
    // Only these letters change case with shift.
    return (c >= u'a' && c <= u'z') || c == u'\u00e7';
}

// The characters the keyboard types from a physical key as well: the
// terminal's own (their code points below 256 are their 8-bit codes).
bool typeable(QChar c) {
    const char16_t u = c.unicode();
    // Code points from 256 up are refused before the cast, so the cast never truncates.
    return u < 256 && host::terminalTypes(static_cast<unsigned char>(u));
}

}  // namespace

TouchKeyboard::TouchKeyboard(const QString& initial, QWidget* parent, KeyboardSize size,
                             double scale)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      text_(initial),
      size_(size),
      scale_(std::max(1.0, scale)) {
    setObjectName(QStringLiteral("TouchKeyboard"));
    setWindowTitle(translated(QT_TRANSLATE_NOOP("cs::host::TouchKeyboard", "Teclado")));
    setModal(true);
    const Measures m = measures(size, scale_);
    // Uses the same scale_, already raised to at least 1, so the fixed size matches the keys laid
    // out below.
    setFixedSize(keyboardSize(size, scale_));

    QFont fieldFont = font();
    fieldFont.setFamily(QStringLiteral("Arial"));
    fieldFont.setStyleHint(QFont::SansSerif);
    fieldFont.setPixelSize(m.fieldFont);
    fieldFont.setBold(true);
    field_ = new QLabel(this);
    field_->setObjectName(QStringLiteral("campo"));
    field_->setFont(fieldFont);
    field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_->hide();

    auto* body = new TBlendedButton(this);
    body->setFillColor(QColor(192, 192, 192));
    visorBody_ = body;
    visor_ = new TMaskLabel(this);
    visor_->setObjectName(QStringLiteral("visor"));
    QFont visorFont = fieldFont;
    visorFont.setPixelSize(m.visorFont);
    visor_->setFont(visorFont);
    visor_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layoutHeader();

    QFont keyFont = fieldFont;
    keyFont.setPixelSize(m.keyFont);
    // Key rows start below the header row plus one spacing.
    const int top = m.margin + m.header + m.spacing;
    for (const KeyDef& k : kKeys) {
        auto* b = new TBlendedBitBtn(this);
        const QString name = QLatin1String(k.name);
        b->setObjectName(QStringLiteral("tecla") + name);
        b->setFont(keyFont);
        b->setFillColor(kKeyFill);
        b->setPictureSize(b->pictureSize() * scale_);
        // Compact at scale 1, the space bar (row 4, column 1, span 6) lands at x 6 + 48 = 54, y 42
        // + 4 × 48 = 234, and is 6 × 44 + 5 × 4 = 284 wide.
        b->setGeometry(m.margin + k.column * (m.key + m.spacing), top + k.row * (m.key + m.spacing),
                       m.key * k.span + m.spacing * (k.span - 1), m.key);
        // Only the backspace key repeats while held.
        b->setAutoRepeat(k.ch == 0 && name == QLatin1String("Apagar"));
        if (k.ch != 0) {
            // The space key carries no label; letters start lower case and setShift relabels them.
            b->setText(k.ch == u' ' ? QString() : QString(QChar(k.ch)));
            const char16_t ch = k.ch;
            // ch is captured by value, so each button types its own character.
            connect(b, &QAbstractButton::clicked, this, [this, ch] { type(QChar(ch)); });
            // Only letters are kept, since only they are relabelled on shift.
            if (isLetter(k.ch)) letterKeys_.push_back(b);
        } else if (name == QLatin1String("Apagar")) {
            b->setPicture(QStringLiteral(":/pictures/backspace.svg"));
            connect(b, &QAbstractButton::clicked, this, &TouchKeyboard::backspace);
        } else if (name == QLatin1String("Shift")) {
            shiftKey_ = b;
            connect(b, &QAbstractButton::clicked, this, &TouchKeyboard::tapShift);
        } else if (name == QLatin1String("OK")) {
            b->setPicture(QStringLiteral(":/pictures/check.svg"));
            b->setFillColor(QColor(34, 221, 100));
            connect(b, &QAbstractButton::clicked, this, [this] { finish(true); });
        } else if (name == QLatin1String("Cancelar")) {
            b->setPicture(QStringLiteral(":/pictures/cross.svg"));
            b->setFillColor(QColor(238, 62, 17));
            connect(b, &QAbstractButton::clicked, this, [this] { finish(false); });
        }
    }
    // Gives the shift key its picture and accessible name before the first paint; refresh then
    // shows the initial text as asterisks.
    setShift(Shift::Off);
    refresh();
}

TouchKeyboard::~TouchKeyboard() {
    wipe(text_);
}

void TouchKeyboard::setFieldName(const QString& name) {
    field_->setText(name);
    // With no name the label hides and layoutHeader gives the whole row to the display.
    field_->setVisible(!name.isEmpty());
    layoutHeader();
}

// The field's name on the left, the display on the rest of the row; the
// display alone when no field is named.
void TouchKeyboard::layoutHeader() {
    const Measures m = measures(size_, scale_);
    // Compact at scale 1, a named field takes 4 × 44 + 3 × 4 + 4 = 192 pixels, and the display
    // keeps 11 × 44 + 10 × 4 − 192 = 332.
    const int fieldWidth =
        field_->text().isEmpty()
            ? 0
            : kFieldColumns * m.key + (kFieldColumns - 1) * m.spacing + m.spacing;
    field_->setGeometry(m.margin, m.margin, fieldWidth - m.spacing, m.header);
    const QRect visor(m.margin + fieldWidth, m.margin,
                      kColumns * m.key + (kColumns - 1) * m.spacing - fieldWidth, m.header);
    visorBody_->setGeometry(visor);
    // The text sits 8 pixels in from each side of the display's body and is raised above it.
    visor_->setGeometry(visor.adjusted(8, 0, -8, 0));
    visor_->raise();
}

QString TouchKeyboard::takeText() {
    // Moves the text out and leaves text_ empty, so the destructor's wipe finds nothing left.
    QString out = std::move(text_);
    text_ = QString();
    return out;
}

void TouchKeyboard::type(QChar c) {
    if (isLetter(c.unicode())) {
        // Digits and punctuation ignore shift, and a one-time shift is spent only by a letter.
        if (shift_ != Shift::Off) c = c.toUpper();
        if (shift_ == Shift::Once) setShift(Shift::Off);
    }
    text_.append(c);
    refresh();
}

void TouchKeyboard::backspace() {
    if (!text_.isEmpty()) {
        // The last character is blanked before it is removed, so it does not linger in the
        // string's buffer.
        text_[text_.size() - 1] = QChar(u' ');
        text_.chop(1);
    }
    refresh();
}

// Off -> one capital; a second tap in a row locks; any tap on a lock, or a
// slow second tap, is off again.
void TouchKeyboard::tapShift() {
    // A tap is in a row when it comes within the platform's double-click interval of the previous
    // one; before the first tap the timer is invalid.
    const bool inARow =
        lastShiftTap_.isValid() &&
        lastShiftTap_.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Restarted at every tap, so the interval is always measured from the latest tap.
    lastShiftTap_.start();
    switch (shift_) {
        case Shift::Off:
            setShift(Shift::Once);
            break;
        case Shift::Once:
            // Off, then a quick tap, locks; off, then a slow tap, turns off again.
            setShift(inARow ? Shift::Locked : Shift::Off);
            break;
        case Shift::Locked:
            setShift(Shift::Off);
            break;
    }
}

void TouchKeyboard::setShift(Shift s) {
    shift_ = s;
    if (shiftKey_ != nullptr) {
        shiftKey_->setFillColor(s == Shift::Off    ? kKeyFill
                                : s == Shift::Once ? kShiftOnceFill
                                                   : kShiftLockedFill);
        shiftKey_->setPicture(s == Shift::Off    ? QStringLiteral(":/pictures/shift.svg")
                              : s == Shift::Once ? QStringLiteral(":/pictures/shift-once.svg")
                                                 : QStringLiteral(":/pictures/shift-lock.svg"));
        shiftKey_->setAccessibleName(
            s == Shift::Off
                ? translated(QT_TRANSLATE_NOOP("cs::host::TouchKeyboard", "Maiúsculas desligadas"))
            : s == Shift::Once
                ? translated(
                      QT_TRANSLATE_NOOP("cs::host::TouchKeyboard", "Próxima letra maiúscula"))
                : translated(QT_TRANSLATE_NOOP("cs::host::TouchKeyboard", "Maiúsculas travadas")));
    }
    for (TBlendedBitBtn* b : letterKeys_) {
        // Relabels from the current text, so setting the same state twice leaves the labels right.
        b->setText(s != Shift::Off ? b->text().toUpper() : b->text().toLower());
    }
}

void TouchKeyboard::finish(bool ok) {
    // A cancel wipes the text; on OK it stays for takeText.
    if (!ok) wipe(text_);
    done(ok ? Accepted : Rejected);
}

void TouchKeyboard::refresh() {
    // One asterisk per character, never the characters; textEdited still carries the plain text to
    // listeners.
    visor_->setText(QString(text_.size(), QLatin1Char('*')));
    emit textEdited(text_);
}

void TouchKeyboard::paintEvent(QPaintEvent*) {
    // White with the forms' 2-pixel outline.
    QPainter p(this);
    // The outline colour under a white fill inset by 2 pixels leaves a 2-pixel frame.
    p.fillRect(rect(), kOutline);
    p.fillRect(rect().adjusted(2, 2, -2, -2), Qt::white);
}

void TouchKeyboard::keyPressEvent(QKeyEvent* e) {
    // Escape, Return or Enter, and Backspace mirror the Cancelar, OK and Apagar keys.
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
    // A physical key's text is appended as it comes, bypassing type(), so shift does not change
    // it.
    if (t.size() == 1 && typeable(t.front())) {
        text_.append(t.front());
        refresh();
    }
}

// The window manager's close request cancels.
void TouchKeyboard::closeEvent(QCloseEvent* e) {
    // Wiped before the base handler, as finish(false) would, so a close leaves no text behind.
    wipe(text_);
    QDialog::closeEvent(e);
}

// ---- size and placement ----

QSize keyboardSize(KeyboardSize size, double scale) noexcept {
    // Scales below 1 become 1, as in the constructor. Compact at scale 1 is 2 × 6 + 11 × 44 + 10 ×
    // 4 = 536 wide and 2 × 6 + 32 + 4 + 5 × 44 + 4 × 4 = 284 high.
    const Measures m = measures(size, std::max(1.0, scale));
    return {2 * m.margin + kColumns * m.key + (kColumns - 1) * m.spacing,
            2 * m.margin + m.header + m.spacing + kRows * m.key + (kRows - 1) * m.spacing};
}

double keyScale(double dotsPerInch) noexcept {
    // 9 mm in pixels, over the compact key's 44.
    return std::max(1.0, 9.0 / 25.4 * dotsPerInch / kCompact.key);
}

KeyboardPlacement placeKeyboard(const QRect& screen, const QRect& form, double scale) noexcept {
    // A left or top edge that keeps a length on the screen where it can.
    const auto clampX = [&screen](int x, int w) {
        // When the length exceeds the screen, the upper bound falls back to the left edge so the
        // range stays valid. On a screen 1024 wide, a 536-wide keyboard asked at x 700 gets 488.
        return std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - w));
    };
    const auto clampY = [&screen](int y, int h) {
        return std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - h));
    };
    constexpr KeyboardSize kSizes[] = {KeyboardSize::Large, KeyboardSize::Compact};

    // With no valid form the keyboard is centred on the screen in the largest size that fits, and
    // the form's corner is returned unchanged.
    if (!form.isValid()) {
        for (const KeyboardSize size : kSizes) {
            const QSize k = keyboardSize(size, scale);
            if (k.width() <= screen.width() && k.height() <= screen.height()) {
                QRect r(QPoint(), k);
                r.moveCenter(screen.center());
                return {r, form.topLeft(), size};
            }
        }
        // When even the compact size exceeds the screen, it is pinned to the screen's top-left
        // corner.
        const QSize k = keyboardSize(KeyboardSize::Compact, scale);
        return {
            QRect(QPoint(clampX(screen.left(), k.width()), clampY(screen.top(), k.height())), k),
            form.topLeft(), KeyboardSize::Compact};
    }

    // The form stays: below, above, right, left of it.
    for (const KeyboardSize size : kSizes) {
        const QSize k = keyboardSize(size, scale);
        // Form at (100, 100), 400 × 300, compact keyboard on a 1024 × 768 screen: x = 100 + (400 −
        // 536) / 2 = 32, and the candidate below starts at y 406 and ends at 690, so it fits.
        const int x = clampX(form.left() + (form.width() - k.width()) / 2, k.width());
        const int y = clampY(form.top() + (form.height() - k.height()) / 2, k.height());
        const QRect candidates[] = {
            {QPoint(x, form.bottom() + 1 + kGap), k},
            {QPoint(x, form.top() - kGap - k.height()), k},
            {QPoint(form.right() + 1 + kGap, y), k},
            {QPoint(form.left() - kGap - k.width(), y), k},
        };
        for (const QRect& c : candidates) {
            // A candidate is taken only when it lies wholly on the screen, the large size before
            // the compact one.
            if (screen.contains(c)) return {c, form.topLeft(), size};
        }
    }

    // The form moves: the form above the keyboard, or beside it, the two
    // centred on the screen together.
    for (const KeyboardSize size : kSizes) {
        const QSize k = keyboardSize(size, scale);
        // The stacked height is the form, the gap and the keyboard, centred vertically, with the
        // form kept at its clamped left edge.
        const int high = form.height() + kGap + k.height();
        if (high <= screen.height() && std::max(k.width(), form.width()) <= screen.width()) {
            const QPoint formAt(clampX(form.left(), form.width()),
                                screen.top() + (screen.height() - high) / 2);
            const QRect r(QPoint(clampX(formAt.x() + (form.width() - k.width()) / 2, k.width()),
                                 formAt.y() + form.height() + kGap),
                          k);
            return {r, formAt, size};
        }
        // Side by side instead: the form's width, the gap and the keyboard's width, centred
        // horizontally.
        const int wide = form.width() + kGap + k.width();
        if (wide <= screen.width() && std::max(k.height(), form.height()) <= screen.height()) {
            const QPoint formAt(screen.left() + (screen.width() - wide) / 2,
                                clampY(form.top(), form.height()));
            const QRect r(QPoint(formAt.x() + form.width() + kGap,
                                 clampY(formAt.y() + (form.height() - k.height()) / 2, k.height())),
                          k);
            return {r, formAt, size};
        }
    }

    // No room for both: the compact keyboard at the bottom of the screen,
    // over the form's lower part, the form at the top.
    const QSize k = keyboardSize(KeyboardSize::Compact, scale);
    const QRect r(QPoint(clampX(screen.left() + (screen.width() - k.width()) / 2, k.width()),
                         clampY(screen.bottom() + 1 - k.height(), k.height())),
                  k);
    // The form goes to the screen's top edge, and the keyboard may cover its lower part.
    return {r, QPoint(clampX(form.left(), form.width()), screen.top()), KeyboardSize::Compact};
}

// ---- the routines ----

std::optional<QString> showTouchKeyboard(const TouchKeyboardRequest& request) {
    // window() takes the top-level window, so a field widget can be passed and the whole form
    // moves.
    QWidget* form = request.form != nullptr ? request.form->window() : nullptr;
    const QScreen* screen = form != nullptr && form->screen() != nullptr
                                ? form->screen()
                                : QGuiApplication::primaryScreen();
    // Without any screen, an area of 1024 by 768 is assumed.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect formRect = form != nullptr ? screenRect(*form) : QRect();
    // The key scale follows the screen's dots per inch.
    const double scale = keyScale(factsOf(screen).dotsPerInch);
    const KeyboardPlacement place = placeKeyboard(area, formRect, scale);

    TouchKeyboard kbd(request.initial, form, place.size, scale);
    kbd.setFieldName(request.fieldName);
    if (request.typed) {
        // The lambda holds request by reference, which holds because exec below runs the dialog to
        // its end within this call.
        QObject::connect(&kbd, &TouchKeyboard::textEdited, &kbd,
                         [&request](const QString& text) { request.typed(text); });
    }
    // The form moves only when placement chose a new corner, and it is moved back once the dialog
    // closes.
    if (form != nullptr && place.formTopLeft != formRect.topLeft()) {
        moveOnScreen(*form, place.formTopLeft);
    }
    kbd.move(place.keyboard.topLeft());
    // exec blocks in a local event loop until finish or a close ends the dialog.
    const int result = kbd.exec();
    if (form != nullptr) {
        if (place.formTopLeft != formRect.topLeft()) moveOnScreen(*form, formRect.topLeft());
        // Without a window manager nobody else hands the keyboard back to
        // the form: keys would go wherever the pointer is.
        form->activateWindow();
        form->raise();
    }
    // nullopt tells a cancel apart from an accepted empty text.
    if (result != QDialog::Accepted) return std::nullopt;
    return kbd.takeText();
}

QString showTouchKeyboard(const QString& initial, QWidget* parent) {
    TouchKeyboard kbd(initial, parent);
    // No placement beside a form here: the keyboard is centred on the parent's frame, else on the
    // primary screen's available area.
    const QRect area = parent != nullptr ? parent->frameGeometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect();
    if (area.isValid()) kbd.move(area.center() - kbd.rect().center());
    // A cancel and an accepted empty text both return an empty string.
    if (kbd.exec() != QDialog::Accepted) return {};
    return kbd.takeText();
}

}  // namespace cs::host
