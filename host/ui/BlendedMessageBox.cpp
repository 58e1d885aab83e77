#include "host/ui/BlendedMessageBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "host/ui/Blendedshape.h"
#include "host/ui/ScreenScale.h"
#include "host/ui/WindowPlace.h"

namespace cs::host {
namespace {

constexpr int kWidth = 440;   // fits inside the forms it is shown over
constexpr int kPicture = 48;  // the kind's picture
constexpr int kOutline = 2;   // as the forms' own outline
const QColor kOutlineColour(204, 91, 44);

QFont formFont(const char* family, int pixels, bool bold) {
    QFont f{QLatin1String(family)};
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QPixmap picture(const QString& resource, int side, qreal dpr) {
    return QPixmap::fromImage(drawnPicture(resource, QSize(side, side), dpr));
}

}  // namespace

TBlendedMessageBox::TBlendedMessageBox(Kind kind, const QString& title, const QString& text,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), kind_(kind) {
    setObjectName(QStringLiteral("TBlendedMessageBox"));
    settle_.setInterval(60);
    connect(&settle_, &QTimer::timeout, this, &TBlendedMessageBox::settle);
    setWindowTitle(title);
    setModal(true);
    // At the scale of the form it is shown over.
    const double k = scaleOf(parent);
    const auto px = [k](int design) { return scaled(design, k); };
    outline_ = std::max(1, px(kOutline));
    setFixedWidth(px(kWidth));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(16), px(12), px(16), px(14));
    outer->setSpacing(px(10));

    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("titulo"));
    title_->setFont(formFont("Arial", px(16), true));
    title_->setAlignment(Qt::AlignHCenter);
    outer->addWidget(title_);

    auto* row = new QHBoxLayout;
    row->setSpacing(px(14));
    auto* pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("figura"));
    pic->setFixedSize(px(kPicture), px(kPicture));
    pic->setPixmap(picture(pictureOf(kind), px(kPicture), devicePixelRatioF()));
    row->addWidget(pic, 0, Qt::AlignTop);
    text_ = new QLabel(text, this);
    text_->setObjectName(QStringLiteral("texto"));
    text_->setFont(formFont("Tahoma", px(16), true));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumHeight(px(kPicture));
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(text_, 1);
    outer->addLayout(row);

    ok_ = new TBlendedBitBtn(this);
    ok_->setObjectName(QStringLiteral("sbtOK"));
    ok_->setFixedSize(px(70), px(46));
    ok_->setPictureSize(QSize(px(34), px(34)));
    ok_->setFillColor(QColor(34, 221, 100));
    ok_->setPicture(QStringLiteral(":/pictures/check.svg"));
    connect(ok_, &QAbstractButton::clicked, this, &QDialog::accept);
    outer->addWidget(ok_, 0, Qt::AlignHCenter);
    adjustSize();
}

QString TBlendedMessageBox::title() const {
    return title_->text();
}

QString TBlendedMessageBox::text() const {
    return text_->text();
}

QString TBlendedMessageBox::pictureOf(Kind kind) {
    switch (kind) {
        case Kind::Error:
            return QStringLiteral(":/pictures/error.svg");
        case Kind::Warning:
            return QStringLiteral(":/pictures/warning.svg");
        case Kind::Information:
            break;
    }
    return QStringLiteral(":/pictures/information.svg");
}

QPoint TBlendedMessageBox::placeOverOwner() const {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* s = owner != nullptr && owner->screen() != nullptr
                           ? owner->screen()
                           : QGuiApplication::primaryScreen();
    if (s == nullptr) return pos();
    const QRect area = s->availableGeometry();
    // Where the owner really is: under a window manager the position Qt keeps
    // can be stale, so the window system is asked.
    const QPoint centre =
        owner != nullptr && owner->isVisible() ? screenRect(*owner).center() : area.center();
    QRect r(QPoint(0, 0), size());
    r.moveCenter(centre);
    r.moveLeft(
        std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width() + 1)));
    r.moveTop(
        std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height() + 1)));
    return r.topLeft();
}

void TBlendedMessageBox::showEvent(QShowEvent* e) {
    move(placeOverOwner());
    QDialog::showEvent(e);
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    // A window manager may place a new window where it likes once it is
    // mapped: the box is put back over its owner while it settles. The timer
    // is the box's own, so nothing of it outlives the box (a module that
    // showed it may be unloaded afterwards).
    settleChecks_ = 0;
    settle_.start();
}

void TBlendedMessageBox::settle() {
    if (!isVisible() || ++settleChecks_ >= 8) {
        settle_.stop();
        if (!isVisible()) return;
    }
    const QPoint wanted = placeOverOwner();
    if (screenRect(*this).topLeft() != wanted) moveOnScreen(*this, wanted);
}

void TBlendedMessageBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kOutlineColour);
    p.fillRect(rect().adjusted(outline_, outline_, -outline_, -outline_), Qt::white);
}

void TBlendedMessageBox::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            accept();
            return;
        default:
            e->accept();  // nothing else reaches the form behind the box
    }
}

void TBlendedMessageBox::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void TBlendedMessageBox::mouseReleaseEvent(QMouseEvent* e) {
    // A tap that began on the box closes it; one that began before the box
    // came up (a second tap on the form's button) does not.
    const bool tap =
        pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    if (tap) accept();
}

}  // namespace cs::host
