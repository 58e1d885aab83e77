#pragma once

#include <QSize>
#include <optional>

#include "host/ui/UiExport.h"

class QScreen;
class QWidget;

namespace cs::host {

// What the scale of a form is chosen from: the screen's free area in pixels
// and its physical density as the display reports it.
struct ScreenFacts {
    QSize available;
    double dotsPerInch = 96.0;
};

// A form drawn at a fixed size in design units: its size, the smallest
// target a finger must hit (in the same units), and the room the on-screen
// keyboard needs beside or below it.
struct ScaledForm {
    QSize design;
    int smallestTarget = 0;
    QSize keyboard;
};

// The scales the form's pictures come rendered for at build time; the
// automatic choice is always one of them.
inline constexpr double kScaleSteps[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The factor the whole form is drawn at. A configured factor wins (kept
// within 0.5..4). Otherwise the smallest step that makes every target
// 40 pixels at 96 dpi (10.6 mm) and the form half the screen's width, and
// no more than leaves the keyboard room beside or below it and the form
// within nine tenths of the screen; never under the design's own size.
[[nodiscard]] CS_UI_EXPORT double chooseFormScale(const ScreenFacts& screen, const ScaledForm& form,
                                                  std::optional<double> configured);

// The screen's facts; a density the display cannot know (absent, or beyond
// what a real panel has) reads as 96 dpi.
[[nodiscard]] CS_UI_EXPORT ScreenFacts factsOf(const QScreen* screen);

// Scales a form laid out in fixed positions: every descendant's geometry
// (edges rounded, so that what touched in the design still touches), the
// character heights kept in the dynamic property "fontPixelSize", the
// buttons' pictures and the shapes' outlines, and the form's own size.
// The factor stays on the form (property "uiScale") for the windows it
// opens, read back by scaleOf.
CS_UI_EXPORT void scaleForm(QWidget& form, double factor);

// The factor of the form a window belongs to (its parent chain), 1 if none.
[[nodiscard]] CS_UI_EXPORT double scaleOf(const QWidget* window);

// A length in design units at a factor, rounded to whole pixels.
[[nodiscard]] constexpr int scaled(int length, double factor) noexcept {
    const double v = length * factor;
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

}  // namespace cs::host
