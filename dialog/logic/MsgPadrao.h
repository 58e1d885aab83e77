#pragma once

#include <QStringList>

namespace cs::dialog {

// The form's message catalogue, lines of "KEY|text" in the order the
// catalogue keeps them: the ten of the form, then the additions. The texts go through the installed
// Qt translators (context "msgPadrao"); the keys never change.
[[nodiscard]] QStringList msgPadraoLines();

}  // namespace cs::dialog
