#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include "host/ui/UiExport.h"

class QLabel;

namespace cs::host {

class TBlendedBitBtn;

// A message box in the look of the host library's forms: borderless, white
// with the forms' 2-pixel outline, the forms' fonts, the picture of its kind
// and an OK button as large as the forms' buttons. Enter, Esc, the button or
// a tap anywhere on the box closes it. Centred on its parent's window (or the
// screen), never off the screen.
class CS_UI_EXPORT TBlendedMessageBox : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Error, Warning, Information };

    TBlendedMessageBox(Kind kind, const QString& title, const QString& text,
                       QWidget* parent = nullptr);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString text() const;
    // The picture resource of a kind (":/pictures/error.svg" and so on).
    [[nodiscard]] static QString pictureOf(Kind kind);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Where the box's top left belongs: centred on the owner's window as the
    // window system has it (or on the screen), kept on the screen.
    [[nodiscard]] QPoint placeOverOwner() const;
    // Puts the box back over its owner, a few times while it settles.
    void settle();

    Kind kind_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    TBlendedBitBtn* ok_ = nullptr;
    bool pressed_ = false;  // a tap began on the box itself
    QTimer settle_;
    int settleChecks_ = 0;
    int outline_ = 2;  // the border, at the owner's scale
};

}  // namespace cs::host
