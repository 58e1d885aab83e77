#include "Gpe00002.h"

namespace cs::host {

TecladoAlfaNumericoFn TecladoAlfaNumerico = [](const QString& initial, bool, bool, int) {
    return showTouchKeyboard(initial);
};

// Placeholder until the touch keyboard window exists.
QString showTouchKeyboard(const QString& initial, QWidget*) {
    return initial;
}

}  // namespace cs::host
