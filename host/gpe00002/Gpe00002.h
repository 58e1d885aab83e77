#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "host/gpe00002/KeyboardExport.h"

class QLabel;

// The on-screen keyboard package.
namespace cs::host {

class TBlendedBitBtn;

// Shows an on-screen alphanumeric keyboard and returns the text typed on it;
// empty when cancelled. The arguments are those the callers pass: an initial
// text, two flags and a number.
using TecladoAlfaNumericoFn = std::function<QString(const QString& initial, bool, bool, int)>;

// A replaceable routine variable, as the package declares it; the call goes
// to whatever routine it holds at that moment. Its default is our own touch
// keyboard (showTouchKeyboard).
extern PKG_GPE00002_EXPORT TecladoAlfaNumericoFn TecladoAlfaNumerico;

// The touch keyboard: a modal window with large keys for the characters a
// password may hold (letters, digits, blank, , - . / \ _ and Ç), shift,
// backspace, OK and cancel. The typed text shows as one "*" per character.
// Keys are found by object name: "teclaA".."teclaZ", "tecla0".."tecla9",
// "teclaEspaco", "teclaCedilha", "teclaVirgula", "teclaHifen", "teclaPonto",
// "teclaBarra", "teclaContraBarra", "teclaSublinhado", "teclaShift",
// "teclaApagar", "teclaOK", "teclaCancelar"; the display is "visor".
class PKG_GPE00002_EXPORT TouchKeyboard : public QDialog {
    Q_OBJECT
public:
    explicit TouchKeyboard(const QString& initial, QWidget* parent = nullptr);
    ~TouchKeyboard() override;

    // The text typed so far; after exec() the result (empty when cancelled).
    [[nodiscard]] const QString& text() const noexcept { return text_; }
    [[nodiscard]] bool shifted() const noexcept { return shift_; }
    // The result of a modal run, taken out: the keyboard keeps no copy.
    [[nodiscard]] QString takeText();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void type(QChar c);
    void backspace();
    void toggleShift();
    void finish(bool ok);
    void refresh();

    QString text_;
    bool shift_ = false;
    QLabel* visor_ = nullptr;
    std::vector<TBlendedBitBtn*> letterKeys_;
};

// The default: shows the touch keyboard modally over parent (or centred on
// the screen) and returns the typed text, empty when cancelled.
PKG_GPE00002_EXPORT QString showTouchKeyboard(const QString& initial, QWidget* parent = nullptr);

}  // namespace cs::host
