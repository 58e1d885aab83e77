#pragma once

#include <QRect>

#include "host/ui/UiExport.h"

class QWidget;

namespace cs::host {

// Where a top-level window stands on the screen, its frame included, as the
// window system says. Under a window manager the position Qt keeps can be
// stale (a synthetic notice after a click may carry another place), so on X
// the server is asked; elsewhere Qt's own geometry serves.
[[nodiscard]] CS_UI_EXPORT QRect screenRect(const QWidget& window);

}  // namespace cs::host
