#pragma once

class QWidget;

namespace cs::host {

// Translates a form's captions through the application's installed Qt
// translators; leaves them as they are when no translation applies.
void Trad(QWidget* form);

}  // namespace cs::host
