/*
 * Paints a label's text elided at its left edge when it is wider than the contents area, and
 * leaves all painting to QLabel whenever the whole text fits.
 */
#include "host/ui/MaskLabel.h"

#include <QPainter>
#include <QStyle>

namespace cs::host {

TMaskLabel::TMaskLabel(QWidget* parent) : QLabel(parent) {}

QString TMaskLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideLeft, contentsRect().width());
}

void TMaskLabel::paintEvent(QPaintEvent* e) {
    const QString shown = shownText();
    // An unchanged elided text means it fits, so QLabel paints as usual.
    if (shown == text()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

}  // namespace cs::host
