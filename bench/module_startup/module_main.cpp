// The module from a host program, start to first paint to close: load the
// module with dlopen, Initialize, the entry for DEMO (its dialog closed by
// its exit button after the first paint), Finalize, unload. It prints the
// time from the start of the load to Initialize returning.
//   bench_module_startup [--load-only]      (--load-only: no dialog)
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>

#include "bench/form_startup/FirstPaint.h"
#include "tools/alterar-senha/ModuleHost.h"

int main(int argc, char** argv) {
    const bool loadOnly = argc > 1 && std::strcmp(argv[1], "--load-only") == 0;
    QApplication app(argc, argv);
    FirstPaint watch("TfrmAlterarSenha", [] {
        QWidget* form = QApplication::activeModalWidget();
        if (form == nullptr) return;
        if (auto* exit = form->findChild<QAbstractButton*>(QStringLiteral("sbtSair"))) {
            exit->click();
        }
    });
    QElapsedTimer clock;
    clock.start();
    ModuleHost module;
    module.initialize();
    const double loadToInitialize = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    bool ok = true;
    if (!loadOnly) ok = module.changePassword("DEMO") == std::optional<bool>(false);
    module.finalize();
    std::printf("load to Initialize: %.2f ms\n", loadToInitialize);
    return ok ? 0 : 1;
}
