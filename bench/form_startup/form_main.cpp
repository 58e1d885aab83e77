// The real thing, start to first paint to close: the host's call of the
// entry for DEMO (store connection, parameter file, operator lookup, policy
// row, the form from its definition), closed by its exit button's handler.
#include <QApplication>

#include "bench/form_startup/FirstPaint.h"
#include "dialog/Cli_rev00015.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaint watch("TfrmAlterarSenha", [] {
        if (cs::dialog::frmAlterarSenha != nullptr) cs::dialog::frmAlterarSenha->sbtSairClick();
    });
    const cs::Variant params[] = {cs::Variant("DEMO")};
    cs::Variant result;
    cs::dialog::CriaAlterarSenha(params, 0, result);
    return result == cs::Variant(false) ? 0 : 1;
}
