#pragma once

#include <QPoint>
#include <QRect>

#include "host/ui/UiExport.h"

class QWidget;

namespace cs::host {

// Where a top-level window stands on the screen, its frame included, as the
// window system says. Under a window manager the position Qt keeps can be
// stale (a synthetic notice after a click may carry another place), so on X
// the server alone is asked; elsewhere Qt's own geometry serves.
[[nodiscard]] CS_UI_EXPORT QRect screenRect(const QWidget& window);

// Moves a shown top-level window, its frame's top left to `frameTopLeft`.
// The request always reaches the window system, even when Qt's stale
// position already reads `frameTopLeft`.
CS_UI_EXPORT void moveOnScreen(QWidget& window, QPoint frameTopLeft);

}  // namespace cs::host
