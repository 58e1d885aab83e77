// A host program of one's own: loads the change-password module, opens its
// dialog for one operator and says whether the password was changed.
//   example-host MODULE CODE
// Build it with the module's public header (installed under
// include/controlesenha) and Qt Widgets; link nothing of the module.
#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "controlesenha/Pkg_rev00015.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE CODE\n", argv[0]);
        return 2;
    }
    // The dialog is a window of the host's application.
    QApplication app(argc, argv);

    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto initialize = reinterpret_cast<CsInitializeFn>(dlsym(module, CS_ENTRY_INITIALIZE));
    auto finalize = reinterpret_cast<CsFinalizeFn>(dlsym(module, CS_ENTRY_FINALIZE));
    auto cria = reinterpret_cast<CsCriaAlterarSenhaFn>(dlsym(module, CS_ENTRY_CRIA_ALTERAR_SENHA));
    if (initialize == nullptr || finalize == nullptr || cria == nullptr) {
        std::fprintf(stderr, "not the change-password module: %s\n", argv[1]);
        dlclose(module);
        return 2;
    }

    initialize();
    // One parameter, the operator code: Windows-1252 text with its length
    // (an ASCII code is the same bytes).
    CsVariant params[1] = {};
    params[0].type = CS_VT_STRING;
    params[0].value.string.data = argv[2];
    params[0].value.string.length = static_cast<int32_t>(std::strlen(argv[2]));
    CsVariant result = {};  // CS_VT_EMPTY: stays so when the dialog cannot be shown
    cria(params, 0, &result);
    finalize();
    dlclose(module);

    if (result.type != CS_VT_BOOLEAN) {
        std::puts("the dialog could not be shown");
        return 2;
    }
    std::puts(result.value.boolean != 0 ? "password changed" : "password not changed");
    return result.value.boolean != 0 ? 0 : 1;
}
