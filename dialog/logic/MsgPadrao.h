#pragma once

#include <QStringList>

namespace cs::dialog {

// The form's message catalogue, ten lines of "KEY|text" in the order the
// catalogue keeps them. The texts go through the installed Qt translators
// (context "msgPadrao"); the keys never change.
[[nodiscard]] QStringList msgPadraoLines();

}  // namespace cs::dialog
