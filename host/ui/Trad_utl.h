#pragma once

#include "host/ui/UiExport.h"

class QWidget;

namespace cs::host {

// Translates a form's captions through the application's installed Qt
// translators; leaves them as they are when no translation applies.
CS_UI_EXPORT void Trad(QWidget* form);

}  // namespace cs::host
