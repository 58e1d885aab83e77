#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QWidget>

// The rounded controls of the host library's forms, drawn with QPainter.
namespace cs::host {

// A rectangle with curved corners and no outline; its fill is set at run time.
class TBlendedShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int radius READ radius WRITE setRadius)
public:
    explicit TBlendedShape(QWidget* parent = nullptr);
    [[nodiscard]] QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    [[nodiscard]] int radius() const { return radius_; }
    void setRadius(int r);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_;
    int radius_ = 8;
};

// A rounded, captionless body with pressed and disabled colours; no click action.
class TBlendedButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int radius READ radius WRITE setRadius)
public:
    explicit TBlendedButton(QWidget* parent = nullptr);
    [[nodiscard]] QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    [[nodiscard]] int radius() const { return radius_; }
    void setRadius(int r);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_;
    int radius_ = 8;
};

// A rounded button with a picture in its centre and a click signal. Pressed it
// shows the window-text colour; disabled, RGB 204,204,204 with its picture white.
class TBlendedBitBtn : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int radius READ radius WRITE setRadius)
    Q_PROPERTY(QSize pictureSize READ pictureSize WRITE setPictureSize)
public:
    explicit TBlendedBitBtn(QWidget* parent = nullptr);
    [[nodiscard]] QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    [[nodiscard]] int radius() const { return radius_; }
    void setRadius(int r);
    [[nodiscard]] QSize pictureSize() const { return pictureSize_; }
    void setPictureSize(const QSize& s);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_;
    int radius_ = 8;
    QSize pictureSize_{34, 34};
};

}  // namespace cs::host
