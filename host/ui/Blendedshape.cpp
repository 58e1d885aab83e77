#include "host/ui/Blendedshape.h"

#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "host/ui/PrerenderedPictures.h"

namespace cs::host {
namespace {

void paintRounded(QPainter& p, const QRect& r, const QColor& fill, int radius) {
    if (radius <= 0) {
        // Square corners on whole pixels: a plain fill, the same pixels
        // without the cost of an antialiased path.
        p.fillRect(r, fill);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(r), radius, radius);
}

// The picture as rendered at build time for this size and ratio, if it was.
QImage prerendered(const QString& resource, const QSize& size, qreal dpr) {
    for (std::size_t i = 0; i < kPrerenderedPictureCount; ++i) {
        const PrerenderedPicture& pic = kPrerenderedPictures[i];
        if (pic.width == size.width() && pic.height == size.height() && pic.ratio == dpr &&
            resource == QStringView(pic.resource)) {
            QImage img(pic.pixels, pic.pixelWidth, pic.pixelHeight, pic.pixelWidth * 4,
                       QImage::Format_ARGB32_Premultiplied);
            img = img.copy();  // the button may draw on it; the table stays as it is
            img.setDevicePixelRatio(dpr);
            return img;
        }
    }
    return {};
}

// The picture rendered at its size; in one colour when tint is valid (the
// disabled look draws it white whatever its own colours). The usual sizes
// come rendered at build time; others are drawn from the SVG here.
QImage renderPicture(const QString& resource, const QSize& size, qreal dpr, const QColor& tint) {
    QImage img = prerendered(resource, size, dpr);
    if (img.isNull()) img = drawnPicture(resource, size, dpr);
    if (img.isNull()) return {};
    if (tint.isValid()) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), tint);
    }
    return img;
}

}  // namespace

QImage drawnPicture(const QString& resource, const QSize& size, qreal dpr) {
    // Through Qt's SVG image plugin, loaded on the first use: a form that
    // shows only prerendered pictures starts without Qt's SVG library.
    QImageReader reader(resource, "svg");
    reader.setScaledSize(size * dpr);
    QImage img = reader.read();
    if (img.isNull()) return {};
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    return img;
}

TBlendedShape::TBlendedShape(QWidget* parent) : QWidget(parent), fill_(128, 128, 128) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBlendedShape::setFillColor(const QColor& c) {
    if (c == fill_) return;
    fill_ = c;
    update();
}

void TBlendedShape::setRadius(int r) {
    radius_ = r;
    update();
}

void TBlendedShape::setOutlineColor(const QColor& c) {
    outline_ = c;
    update();
}

void TBlendedShape::setOutlineWidth(int w) {
    outlineWidth_ = w;
    update();
}

void TBlendedShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (outlineWidth_ <= 0 || !outline_.isValid()) {
        paintRounded(p, rect(), fill_, radius_);
        return;
    }
    // The outline lies inside the rectangle, as the shape's own border.
    paintRounded(p, rect(), outline_, radius_);
    const QRect inner =
        rect().adjusted(outlineWidth_, outlineWidth_, -outlineWidth_, -outlineWidth_);
    paintRounded(p, inner, fill_, std::max(0, radius_ - outlineWidth_));
}

TBlendedButton::TBlendedButton(QWidget* parent) : QWidget(parent), fill_(192, 192, 192) {}

void TBlendedButton::setFillColor(const QColor& c) {
    fill_ = c;
    update();
}

void TBlendedButton::setRadius(int r) {
    radius_ = r;
    update();
}

void TBlendedButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && isEnabled()) {
        down_ = true;
        update();
    }
    QWidget::mousePressEvent(e);
}

void TBlendedButton::mouseReleaseEvent(QMouseEvent* e) {
    if (down_) {
        down_ = false;
        update();
    }
    QWidget::mouseReleaseEvent(e);
}

void TBlendedButton::paintEvent(QPaintEvent*) {
    QColor fill = fill_;
    if (!isEnabled()) {
        fill = BlendedColours::disabledFill();
    } else if (down_) {
        fill = palette().color(QPalette::WindowText);
    }
    QPainter p(this);
    paintRounded(p, rect(), fill, radius_);
}

TBlendedBitBtn::TBlendedBitBtn(QWidget* parent)
    : QAbstractButton(parent), fill_(128, 128, 128), text_(Qt::white) {
    // Buttons never take the keyboard focus: every key goes to the form.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TBlendedBitBtn::setFillColor(const QColor& c) {
    fill_ = c;
    update();
}

void TBlendedBitBtn::setTextColor(const QColor& c) {
    text_ = c;
    update();
}

void TBlendedBitBtn::setRadius(int r) {
    radius_ = r;
    update();
}

void TBlendedBitBtn::setPicture(const QString& resource) {
    picture_ = resource;
    update();
}

void TBlendedBitBtn::setPictureSize(const QSize& s) {
    pictureSize_ = s;
    update();
}

QColor TBlendedBitBtn::currentFill() const {
    if (!isEnabled()) return BlendedColours::disabledFill();
    if (isDown()) return palette().color(QPalette::WindowText);
    return fill_;
}

QColor TBlendedBitBtn::currentText() const {
    if (!isEnabled()) return BlendedColours::disabledText();
    if (isDown()) return palette().color(QPalette::Window);
    return text_;
}

QSize TBlendedBitBtn::sizeHint() const {
    return {70, 46};
}

void TBlendedBitBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRounded(p, rect(), currentFill(), radius_);
    QRect textArea = rect();
    if (!picture_.isEmpty()) {
        // Rendered once per look: forms repaint often, and parsing the
        // drawing each time is wasted.
        const QString key = picture_ + QLatin1Char('|') + QString::number(pictureSize_.width()) +
                            QLatin1Char('x') + QString::number(pictureSize_.height()) +
                            QLatin1Char('@') + QString::number(devicePixelRatioF()) +
                            (isEnabled() ? QString() : QStringLiteral("|disabled"));
        if (key != renderedKey_) {
            rendered_ = renderPicture(picture_, pictureSize_, devicePixelRatioF(),
                                      isEnabled() ? QColor() : BlendedColours::disabledText());
            renderedKey_ = key;
        }
        const QImage& img = rendered_;
        const bool withText = !text().isEmpty();
        const QPoint at((width() - pictureSize_.width()) / 2,
                        withText ? 4 : (height() - pictureSize_.height()) / 2);
        p.drawImage(at, img);
        if (withText) textArea.setTop(at.y() + pictureSize_.height());
    }
    if (!text().isEmpty()) {
        p.setPen(currentText());
        p.setFont(font());
        p.drawText(textArea, Qt::AlignCenter, text());
    }
}

}  // namespace cs::host
