#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "host/gpe00002/KeyboardExport.h"

class QLabel;

// The on-screen keyboard package.
namespace cs::host {

class TBlendedBitBtn;
class TMaskLabel;

// Shows an on-screen alphanumeric keyboard and returns the text typed on it;
// empty when cancelled. The arguments are those the callers pass: an initial
// text, two flags and a number.
using TecladoAlfaNumericoFn = std::function<QString(const QString& initial, bool, bool, int)>;

// A replaceable routine variable, as the package declares it; the call goes
// to whatever routine it holds at that moment. Its default is our own touch
// keyboard (showTouchKeyboard).
extern PKG_GPE00002_EXPORT TecladoAlfaNumericoFn TecladoAlfaNumerico;

// True while TecladoAlfaNumerico holds the package's own routine: a caller
// that knows more (the field, its window) may then call showTouchKeyboard
// with a request instead. A host that put its own routine there is called
// through the variable.
[[nodiscard]] PKG_GPE00002_EXPORT bool tecladoAlfaNumericoIsOwn() noexcept;

// The keyboard's two sizes: fingertip keys (56 pixels), and compact keys (44)
// for screens where the large ones do not fit beside the form. Both are
// measured at 96 dpi and drawn `scale` times larger on a denser screen
// (keyScale), so that a key is never under 9 mm.
enum class KeyboardSize { Large, Compact };
[[nodiscard]] PKG_GPE00002_EXPORT QSize keyboardSize(KeyboardSize size,
                                                     double scale = 1.0) noexcept;
// The factor for a screen of that density: 1 up to about 98 dpi, and as much as
// keeps a compact key 9 mm wide above it.
[[nodiscard]] PKG_GPE00002_EXPORT double keyScale(double dotsPerInch) noexcept;

// Where the keyboard opens for a form, on a screen's available area: beside
// or below the form where there is room for it, the form staying where it
// is; else the form moves so that it and the keyboard fit together (the form
// above, or beside); else the compact keyboard at the bottom of the screen.
// Large keys are preferred at each step. Never off the screen when the
// keyboard fits on it. An invalid form rectangle centres the keyboard.
struct KeyboardPlacement {
    QRect keyboard;
    QPoint formTopLeft;  // where the form stands while the keyboard is up
    KeyboardSize size = KeyboardSize::Large;
};
[[nodiscard]] PKG_GPE00002_EXPORT KeyboardPlacement placeKeyboard(const QRect& screen,
                                                                  const QRect& form,
                                                                  double scale = 1.0) noexcept;

// The touch keyboard: a modal window with large keys for the characters a
// password may hold (letters, digits, blank, , - . / \ _ and Ç), shift,
// backspace, OK and cancel. The typed text shows as one "*" per character,
// its end behind an ellipsis when it is longer than the display; the name
// of the field it fills stands beside it.
// Shift is one-shot: the next letter is a capital, then the keyboard is back
// to small letters; two taps in a row lock it until the next tap. The key
// shows the three states by its picture and colour.
// Keys are found by object name: "teclaA".."teclaZ", "tecla0".."tecla9",
// "teclaEspaco", "teclaCedilha", "teclaVirgula", "teclaHifen", "teclaPonto",
// "teclaBarra", "teclaContraBarra", "teclaSublinhado", "teclaShift",
// "teclaApagar", "teclaOK", "teclaCancelar"; the display is "visor", the
// field's name "campo".
class PKG_GPE00002_EXPORT TouchKeyboard : public QDialog {
    Q_OBJECT
public:
    enum class Shift { Off, Once, Locked };

    explicit TouchKeyboard(const QString& initial, QWidget* parent = nullptr,
                           KeyboardSize size = KeyboardSize::Large, double scale = 1.0);
    ~TouchKeyboard() override;

    // The name of the field the keyboard fills, shown beside the display;
    // empty shows none.
    void setFieldName(const QString& name);

    // The text typed so far; after exec() the result (empty when cancelled).
    [[nodiscard]] const QString& text() const noexcept { return text_; }
    [[nodiscard]] Shift shift() const noexcept { return shift_; }
    [[nodiscard]] bool shifted() const noexcept { return shift_ != Shift::Off; }
    [[nodiscard]] KeyboardSize keySize() const noexcept { return size_; }
    // The result of a modal run, taken out: the keyboard keeps no copy.
    [[nodiscard]] QString takeText();

signals:
    // After every change of the text, from a key of its own or a typed one.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void type(QChar c);
    void backspace();
    void tapShift();
    void setShift(Shift s);
    void finish(bool ok);
    void refresh();
    void layoutHeader();

    QString text_;
    KeyboardSize size_;
    double scale_ = 1.0;
    Shift shift_ = Shift::Off;
    QElapsedTimer lastShiftTap_;
    QLabel* field_ = nullptr;
    QWidget* visorBody_ = nullptr;
    TMaskLabel* visor_ = nullptr;
    TBlendedBitBtn* shiftKey_ = nullptr;
    std::vector<TBlendedBitBtn*> letterKeys_;
};

// What a caller may tell the keyboard beyond the routine's arguments.
struct TouchKeyboardRequest {
    // The text the keyboard opens with (shown as stars) and edits.
    QString initial;
    // The name of the field it fills ("Nova Senha"); empty says none.
    QString fieldName;
    // The window it serves: the keyboard opens beside or below it (which
    // may move it for as long as the keyboard is up), and hands the keyboard
    // focus back to it on closing. Null: centred on the screen.
    QWidget* form = nullptr;
    // Called with the text after each change, while the keyboard is up.
    std::function<void(const QString&)> typed;
};

// Shows the touch keyboard for a request: the text accepted, or nothing when
// it was cancelled (Esc, the cancel key or a close request).
[[nodiscard]] PKG_GPE00002_EXPORT std::optional<QString> showTouchKeyboard(
    const TouchKeyboardRequest& request);

// The routine variable's default: shows the touch keyboard modally over
// parent (or centred on the screen) and returns the typed text, empty when
// cancelled.
PKG_GPE00002_EXPORT QString showTouchKeyboard(const QString& initial, QWidget* parent = nullptr);

}  // namespace cs::host
