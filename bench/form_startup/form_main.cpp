// The real thing, start to first paint to close: the host's call of the
// entry for DEMO (store connection, parameter file, operator lookup, policy
// row, the form from its definition), closed by its exit button's handler.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "bench/form_startup/FirstPaint.h"
#include "dialog/Cli_rev00015.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The exit button's handler, again a moment later while the form is
    // still open: a click that lands while the form is still busy loading
    // is ignored, as a person's would be.
    std::function<void()> close = [&close] {
        if (cs::dialog::frmAlterarSenha == nullptr) return;
        cs::dialog::frmAlterarSenha->sbtSairClick();
        QTimer::singleShot(5, close);
    };
    FirstPaint watch("TfrmAlterarSenha", close);
    const cs::Variant params[] = {cs::Variant("DEMO")};
    cs::Variant result;
    cs::dialog::CriaAlterarSenha(params, 0, result);
    return result == cs::Variant(false) ? 0 : 1;
}
