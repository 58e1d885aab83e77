#include "dialog/ChecklistWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace cs::dialog {
namespace {

constexpr int kMark = 11;    // the tick or cross, square
constexpr int kMarkGap = 4;  // between the mark and the text
const QColor kMetColour(20, 150, 60);
const QColor kUnmetColour(238, 62, 17);

}  // namespace

TChecklist::TChecklist(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TChecklist::setLines(std::vector<Line> lines) {
    if (lines == lines_) return;
    lines_ = std::move(lines);
    setVisible(!lines_.empty());
    update();
}

QRect TChecklist::cell(int i) const {
    const int w = width() / kColumns;
    const int top = height() * (i / kColumns) / kRows;
    const int bottom = height() * (i / kColumns + 1) / kRows;
    return {(i % kColumns) * w, top, w, bottom - top};
}

QRect TChecklist::textRect(int i) const {
    return cell(i).adjusted(kMark + kMarkGap, 0, 0, 0);
}

void TChecklist::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int count = std::min<int>(static_cast<int>(lines_.size()), kColumns * kRows);
    for (int i = 0; i < count; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        const QRect c = cell(i);
        const QRectF mark(c.left() + 0.5, c.center().y() - kMark / 2.0 + 0.5, kMark - 1, kMark - 1);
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
        p.setPen(QPen(line.met ? kMetColour : kUnmetColour, 2.2, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect(i), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(line.text, Qt::ElideRight, textRect(i).width()));
    }
}

}  // namespace cs::dialog
