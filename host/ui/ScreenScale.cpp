/*
 * Picks and applies one uniform scale for forms laid out at fixed design positions.
 * chooseFormScale turns a form's design measures and the screen facts from factsOf into a factor,
 * normally one of kScaleSteps. scaleForm then moves and resizes the form's direct children,
 * rescales fonts and the size properties its widgets carry, and leaves the factor as "uiScale" on
 * the form, where scaleOf finds it by walking a window's parent chain.
 */
#include "host/ui/ScreenScale.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace cs::host {
namespace {

constexpr double kTargetAt96 = 40.0;  // pixels a fingertip target takes at 96 dpi
constexpr double kScreenShare = 0.5;  // of the screen's width the form should take
constexpr double kScreenMost = 0.9;   // of either side the form may take
constexpr int kKeyboardGap = 6;       // between the form and the keyboard
constexpr double kLeast = 0.5, kMost = 4.0;

}  // namespace

double chooseFormScale(const ScreenFacts& screen, const ScaledForm& form,
                       std::optional<double> configured) {
    // A configured factor skips every screen measure: 5.0 becomes 4.0, 0.2 becomes 0.5.
    if (configured) return std::clamp(*configured, kLeast, kMost);
    // Design sides of zero or less count as 1, so the divisions below stay finite.
    const double dw = std::max(1, form.design.width());
    const double dh = std::max(1, form.design.height());
    const double sw = screen.available.width(), sh = screen.available.height();
    const double dpi = screen.dotsPerInch > 0 ? screen.dotsPerInch : 96.0;

    // Example: at 144 dpi with a smallest target of 20 units, 40 * 144 / 96 / 20 gives 3.0.
    const double touch =
        form.smallestTarget > 0 ? kTargetAt96 * dpi / 96.0 / form.smallestTarget : 1.0;
    const double want = std::max({1.0, touch, kScreenShare * sw / dw});

    const double onScreen = std::min(kScreenMost * sw / dw, kScreenMost * sh / dh);
    const double below = (sh - form.keyboard.height() - kKeyboardGap) / dh;
    const double beside = (sw - form.keyboard.width() - kKeyboardGap) / dw;
    // The keyboard goes below or beside, whichever leaves more, but the form must still keep
    // within 0.9 of both screen sides.
    const double room = std::min(onScreen, std::max(below, beside));

    // Lets a step equal to a computed bound still count when rounding leaves the bound a hair off.
    constexpr double kSlack = 1e-9;
    // Steps ascend, so this returns the smallest step that meets the wish and fits; with want 1.3
    // and room 2.0 it is 1.5.
    for (const double step : kScaleSteps) {
        if (step + kSlack >= want && step <= room + kSlack) return step;
    }
    // The wish does not fit: the largest step that does, the design's size
    // at the least.
    double best = 1.0;
    // A room below 1 still yields 1.0.
    for (const double step : kScaleSteps) {
        if (step <= room + kSlack) best = std::max(best, step);
    }
    return best;
}

ScreenFacts factsOf(const QScreen* screen) {
    if (screen == nullptr) return {};
    ScreenFacts facts{screen->availableGeometry().size(), 96.0};
    // Positions are in Qt's pixels, which a device ratio above 1 makes larger.
    const double ratio = std::max(1.0, screen->devicePixelRatio());
    const double dpi = screen->physicalDotsPerInch();
    // Panels and projectors that report no size, or a wrong one, are common.
    if (dpi >= 50.0 && dpi <= 600.0) facts.dotsPerInch = dpi / ratio;
    return facts;
}

void scaleForm(QWidget& form, double factor) {
    form.setProperty("uiScale", factor);
    const auto size = [factor](QSize s) {
        return QSize(std::min(scaled(s.width(), factor), QWIDGETSIZE_MAX),
                     std::min(scaled(s.height(), factor), QWIDGETSIZE_MAX));
    };
    // The bounds are opened while children change and restored, scaled, at the end; the cap keeps
    // an unlimited maximum at QWIDGETSIZE_MAX.
    const QSize least = size(form.minimumSize()), most = size(form.maximumSize());
    const QSize now = size(form.size());
    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    const bool laidOut = form.layout() != nullptr;
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A form with a layout leaves placing its children to the layout, and child windows keep
        // their own geometry.
        if (laidOut || w->isWindow()) continue;
        // Edges rounded, not sizes: neighbours stay neighbours.
        const QRect r = w->geometry();
        // At 1.5, x 10 and width 11 give edges 15 and 32, so width 17; a neighbour starting at 21
        // also starts at 32.
        const int left = scaled(r.x(), factor), top = scaled(r.y(), factor);
        w->setGeometry(left, top, scaled(r.x() + r.width(), factor) - left,
                       scaled(r.y() + r.height(), factor) - top);
    }

    QList<QWidget*> widgets{&form};
    widgets += form.findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // The font is set from "fontPixelSize", which is never rewritten, so scaling again does
        // not compound.
        if (const QVariant px = w->property("fontPixelSize"); px.isValid()) {
            QFont f = w->font();
            f.setPixelSize(std::max(1, scaled(px.toInt(), factor)));
            f.setStyleHint(QFont::SansSerif);
            w->setFont(f);
        }
        if (const QVariant pic = w->property("pictureSize"); pic.isValid()) {
            w->setProperty("pictureSize", size(pic.toSize()));
        }
        // A positive outline never drops below 1 pixel; zero stays zero.
        if (const QVariant line = w->property("outlineWidth"); line.isValid() && line.toInt() > 0) {
            w->setProperty("outlineWidth", std::max(1, scaled(line.toInt(), factor)));
        }
        if (const QVariant radius = w->property("radius"); radius.isValid()) {
            w->setProperty("radius", scaled(radius.toInt(), factor));
        }
    }
    form.setMinimumSize(least);
    form.setMaximumSize(most);
    // The limits are restored before the resize, so the final size is held within them.
    form.resize(now);
}

double scaleOf(const QWidget* window) {
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
        const QVariant v = w->property("uiScale");
        if (v.isValid()) return v.toDouble();
    }
    return 1.0;
}

}  // namespace cs::host
