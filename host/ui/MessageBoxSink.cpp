#include "host/ui/MessageBoxSink.h"

#include <QMessageBox>

namespace cs::host {

void MessageBoxSink::show(const QString& text, int kind, const QString& title) {
    QMessageBox box(kind == tmAviso ? QMessageBox::Warning : QMessageBox::Critical,
                    title.isEmpty() ? QStringLiteral("Alterar Senha") : title, text,
                    QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace cs::host
