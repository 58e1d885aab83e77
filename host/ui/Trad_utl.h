#pragma once

#include "cs_dll_export.h"

class QWidget;

namespace cs::host {

// Translates a form's captions through the application's installed Qt
// translators; leaves them as they are when no translation applies.
CS_DLL_EXPORT void Trad(QWidget* form);

}  // namespace cs::host
