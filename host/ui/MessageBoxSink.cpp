#include "host/ui/MessageBoxSink.h"

#include <QCoreApplication>

#include "host/ui/BlendedMessageBox.h"

namespace cs::host {

void MessageBoxSink::show(const QString& text, int kind, const QString& /*schema*/) {
    const TBlendedMessageBox::Kind look = kind == tmErro    ? TBlendedMessageBox::Kind::Error
                                          : kind == tmAviso ? TBlendedMessageBox::Kind::Warning
                                                            : TBlendedMessageBox::Kind::Information;
    // The title is the window's the box belongs to, in the operator's
    // language: the schema code handed in reads as an operator code.
    const QString caption = parent_ != nullptr && !parent_->window()->windowTitle().isEmpty()
                                ? parent_->window()->windowTitle()
                                : QCoreApplication::translate("MessageBoxSink", "Alterar Senha");
    TBlendedMessageBox box(look, caption, text, parent_);
    box.exec();
    // Without a window manager nobody else hands the keyboard back to the
    // window the box was shown over.
    if (parent_ != nullptr && parent_->isVisible()) {
        parent_->window()->activateWindow();
        parent_->window()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

}  // namespace cs::host
