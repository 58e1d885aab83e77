/*
 * Draws the policy's rules as a grid of ticks and crosses with their texts. setLines stores the
 * lines, shows the widget only when there are any, and asks for a repaint. cell and textRect place
 * each line, and paintEvent draws at most kColumns×kRows of them in that grid. The mark's size and
 * gap follow the font's pixel size.
 */
#include "dialog/ChecklistWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace cs::dialog {
namespace {

// The tick or cross, square, and its gap to the text: in proportion to the
// text, which the form's scale sets (11 and 4 beside 13-pixel text).
int markSide(const QFont& f) {
    // A font sized in points has no pixel size, so 13 stands in; a 26-pixel font gives a side of
    // 22 and a gap of 8.
    return std::max(5, (f.pixelSize() > 0 ? f.pixelSize() : 13) * 11 / 13);
}
int markGap(const QFont& f) {
    return std::max(2, markSide(f) * 4 / 11);
}
const QColor kMetColour(20, 150, 60);
const QColor kUnmetColour(238, 62, 17);

}  // namespace

TChecklist::TChecklist(QWidget* parent) : QWidget(parent) {
    // Clicks pass through to the form beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TChecklist::setLines(std::vector<Line> lines) {
    // Equal lines skip the repaint.
    if (lines == lines_) return;
    lines_ = std::move(lines);
    setVisible(!lines_.empty());
    update();
}

QRect TChecklist::cell(int i) const {
    const int w = width() / kColumns;
    // Row edges come from height × row / kRows, so rounding spreads evenly: at height 50 the rows
    // span 0–16, 16–33 and 33–50.
    const int top = height() * (i / kColumns) / kRows;
    const int bottom = height() * (i / kColumns + 1) / kRows;
    return {(i % kColumns) * w, top, w, bottom - top};
}

QRect TChecklist::textRect(int i) const {
    return cell(i).adjusted(markSide(font()) + markGap(font()), 0, 0, 0);
}

void TChecklist::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = markSide(font());
    const int count = std::min<int>(static_cast<int>(lines_.size()), kColumns * kRows);
    for (int i = 0; i < count; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        const QRect c = cell(i);
        // The half-pixel offset sharpens the antialiased strokes.
        const QRectF mark(c.left() + 0.5, c.center().y() - side / 2.0 + 0.5, side - 1, side - 1);
        QPainterPath path;
        if (line.met) {
            path.moveTo(mark.left(), mark.top() + mark.height() * 0.55);
            path.lineTo(mark.left() + mark.width() * 0.38, mark.bottom());
            path.lineTo(mark.right(), mark.top());
        } else {
            path.moveTo(mark.topLeft());
            path.lineTo(mark.bottomRight());
            path.moveTo(mark.topRight());
            path.lineTo(mark.bottomLeft());
        }
        // The pen width scales with the mark: 2.2 at side 11.
        p.setPen(QPen(line.met ? kMetColour : kUnmetColour, 2.2 * side / 11.0, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect(i), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(line.text, Qt::ElideRight, textRect(i).width()));
    }
}

}  // namespace cs::dialog
