#pragma once

#include <QPointer>
#include <QWidget>

#include "host/Mensagemqel.h"
#include "host/ui/UiExport.h"

namespace cs::host {

// Messages as modal message boxes in the forms' own look (TBlendedMessageBox):
// kind 3 an error box, kind 0 a warning, any other kind information. An
// empty title is the module's name, through the translators.
class CS_UI_EXPORT MessageBoxSink final : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
    void show(const QString& text, int kind, const QString& title) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace cs::host
