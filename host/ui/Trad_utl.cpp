#include "host/ui/Trad_utl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace cs::host {

void Trad(QWidget* form) {
    if (form == nullptr) return;
    // A form built from a .ui definition retranslates itself on this event.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(form, &change);
}

}  // namespace cs::host
