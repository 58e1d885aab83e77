#include "host/ui/MessageBoxSink.h"

#include <QCoreApplication>

#include "host/ui/BlendedMessageBox.h"

namespace cs::host {

void MessageBoxSink::show(const QString& text, int kind, const QString& title) {
    const TBlendedMessageBox::Kind look = kind == tmErro    ? TBlendedMessageBox::Kind::Error
                                          : kind == tmAviso ? TBlendedMessageBox::Kind::Warning
                                                            : TBlendedMessageBox::Kind::Information;
    TBlendedMessageBox box(
        look,
        title.isEmpty() ? QCoreApplication::translate("MessageBoxSink", "Alterar Senha") : title,
        text, parent_);
    box.exec();
    // Without a window manager nobody else hands the keyboard back to the
    // window the box was shown over.
    if (parent_ != nullptr && parent_->isVisible()) {
        parent_->window()->activateWindow();
        parent_->window()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

}  // namespace cs::host
