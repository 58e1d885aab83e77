#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "host/ui/UiExport.h"

// The rounded controls of the host library's forms, drawn with QPainter.
// Colours and pictures are properties, so a form definition (.ui) sets them.
namespace cs::host {

// The colours the controls share.
struct BlendedColours {
    static QColor disabledFill() { return {204, 204, 204}; }
    static QColor disabledText() { return Qt::white; }
};

// An SVG picture drawn at a size (logical pixels) and pixel ratio; null when
// the resource is no picture.
[[nodiscard]] CS_UI_EXPORT QImage drawnPicture(const QString& resource, const QSize& size,
                                               qreal dpr);

// A rectangle with curved corners and no outline; its fill is set at run
// time. With radius 0 and an outline it is the plain rectangle of a form's
// background.
class CS_UI_EXPORT TBlendedShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int radius READ radius WRITE setRadius)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor)
    Q_PROPERTY(int outlineWidth READ outlineWidth WRITE setOutlineWidth)
public:
    explicit TBlendedShape(QWidget* parent = nullptr);
    [[nodiscard]] QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    [[nodiscard]] int radius() const { return radius_; }
    void setRadius(int r);
    [[nodiscard]] QColor outlineColor() const { return outline_; }
    void setOutlineColor(const QColor& c);
    [[nodiscard]] int outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(int w);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_;
    int radius_ = 8;
    QColor outline_;
    int outlineWidth_ = 0;
};

// A rounded, captionless body with pressed and disabled colours; no click
// action. Pressed (mouse held on it) it shows the window-text colour.
class CS_UI_EXPORT TBlendedButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int radius READ radius WRITE setRadius)
public:
    explicit TBlendedButton(QWidget* parent = nullptr);
    [[nodiscard]] QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    [[nodiscard]] int radius() const { return radius_; }
    void setRadius(int r);
    [[nodiscard]] bool isDown() const { return down_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor fill_;
    int radius_ = 8;
    bool down_ = false;
};

// A rounded button with a picture (an SVG resource, drawn to pictureSize in
// its centre), an optional caption and a click signal. Pressed it shows the
// window-text colour with window-coloured text; disabled, RGB 204,204,204
// with white text and its picture drawn white.
class CS_UI_EXPORT TBlendedBitBtn : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(int radius READ radius WRITE setRadius)
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
    Q_PROPERTY(QSize pictureSize READ pictureSize WRITE setPictureSize)
public:
    explicit TBlendedBitBtn(QWidget* parent = nullptr);
    [[nodiscard]] QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    [[nodiscard]] QColor textColor() const { return text_; }
    void setTextColor(const QColor& c);
    [[nodiscard]] int radius() const { return radius_; }
    void setRadius(int r);
    [[nodiscard]] QString picture() const { return picture_; }
    void setPicture(const QString& resource);
    [[nodiscard]] QSize pictureSize() const { return pictureSize_; }
    void setPictureSize(const QSize& s);

    // The fill and text colours for the button's present state.
    [[nodiscard]] QColor currentFill() const;
    [[nodiscard]] QColor currentText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_;
    QColor text_;
    int radius_ = 8;
    QString picture_;
    QSize pictureSize_{34, 34};
    QImage rendered_;  // the picture as last drawn, and for which look
    QString renderedKey_;
};

}  // namespace cs::host
