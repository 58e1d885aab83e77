#include "Blendedshape.h"

#include <QPainter>
#include <QPainterPath>

namespace cs::host {
namespace {

void paintRounded(QWidget* w, const QColor& fill, int radius) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(w->rect()), radius, radius);
}

}  // namespace

TBlendedShape::TBlendedShape(QWidget* parent) : QWidget(parent), fill_(Qt::white) {}

void TBlendedShape::setFillColor(const QColor& c) {
    if (c == fill_) return;
    fill_ = c;
    update();
}

void TBlendedShape::setRadius(int r) {
    radius_ = r;
    update();
}

void TBlendedShape::paintEvent(QPaintEvent*) {
    paintRounded(this, fill_, radius_);
}

TBlendedButton::TBlendedButton(QWidget* parent) : QWidget(parent), fill_(Qt::lightGray) {}

void TBlendedButton::setFillColor(const QColor& c) {
    fill_ = c;
    update();
}

void TBlendedButton::setRadius(int r) {
    radius_ = r;
    update();
}

void TBlendedButton::paintEvent(QPaintEvent*) {
    paintRounded(this, isEnabled() ? fill_ : QColor(204, 204, 204), radius_);
}

TBlendedBitBtn::TBlendedBitBtn(QWidget* parent) : QAbstractButton(parent), fill_(Qt::gray) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TBlendedBitBtn::setFillColor(const QColor& c) {
    fill_ = c;
    update();
}

void TBlendedBitBtn::setRadius(int r) {
    radius_ = r;
    update();
}

void TBlendedBitBtn::setPictureSize(const QSize& s) {
    pictureSize_ = s;
    update();
}

void TBlendedBitBtn::paintEvent(QPaintEvent*) {
    QColor fill = fill_;
    if (!isEnabled()) {
        fill = QColor(204, 204, 204);
    } else if (isDown()) {
        fill = palette().color(QPalette::WindowText);
    }
    paintRounded(this, fill, radius_);
    if (icon().isNull()) return;
    QPainter p(this);
    const QRect target(
        QPoint((width() - pictureSize_.width()) / 2, (height() - pictureSize_.height()) / 2),
        pictureSize_);
    icon().paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace cs::host
