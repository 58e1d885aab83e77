#pragma once

#include <QStringList>

namespace cs::dialog {

// The form's message catalogue, lines of "KEY|text" in the order the
// catalogue keeps them: the ten of the form, then the additions. The texts go through the installed
// Qt translators (context "msgPadrao"); the keys never change.
[[nodiscard]] QStringList msgPadraoLines();

// The lines of the checklist of the policy's rules, "KEY|text", kept with
// the catalogue and translated the same way: Regra_Tam, Regra_Maiusc,
// Regra_Num, Regra_Repete, Regra_Repeticao, Regra_Sequencia, Regra_Comum,
// Regra_Repete1 (a depth of 1),
// Regra_Conf.
[[nodiscard]] QStringList checklistLines();

}  // namespace cs::dialog
