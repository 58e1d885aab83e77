/* A host program in plain C, with no Qt of its own, as most point-of-sale
 * programs are: loads the change-password module, opens its dialog for one
 * operator and says whether the password was changed. The module makes the
 * window application it needs at the first call and ends it at Finalize.
 *   c-host MODULE CODE
 * Build it with the module's public header (installed under
 * include/controlesenha) and -ldl; link nothing of the module or of Qt. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "controlesenha/Pkg_rev00015.h"

/* Takes an entry: dlsym returns an object pointer, which POSIX makes the
 * entry's address; copying it is the conversion ISO C allows. */
static int take(void* module, const char* name, void* entry, size_t size) {
    void* address = dlsym(module, name);
    if (address == NULL || size != sizeof address) return 0;
    memcpy(entry, &address, size);
    return 1;
}

int main(int argc, char** argv) {
    void* module;
    CsInitializeFn initialize;
    CsFinalizeFn finalize;
    CsCriaAlterarSenhaFn cria;
    CsVariant params[1];
    CsVariant result;

    if (argc != 3) {
        fprintf(stderr, "usage: %s MODULE CODE\n", argv[0]);
        return 2;
    }
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (!take(module, CS_ENTRY_INITIALIZE, &initialize, sizeof initialize) ||
        !take(module, CS_ENTRY_FINALIZE, &finalize, sizeof finalize) ||
        !take(module, CS_ENTRY_CRIA_ALTERAR_SENHA, &cria, sizeof cria)) {
        fprintf(stderr, "not the change-password module: %s\n", argv[1]);
        dlclose(module);
        return 2;
    }

    initialize();
    /* One parameter, the operator code: Windows-1252 text with its length
     * (an ASCII code is the same bytes). */
    memset(params, 0, sizeof params);
    params[0].type = CS_VT_STRING;
    params[0].value.string.data = argv[2];
    params[0].value.string.length = (int32_t)strlen(argv[2]);
    memset(&result, 0, sizeof result); /* CS_VT_EMPTY: stays so when the dialog cannot be shown */
    cria(params, 0, &result);
    finalize();
    dlclose(module);

    if (result.type != CS_VT_BOOLEAN) {
        puts("the dialog could not be shown");
        return 2;
    }
    puts(result.value.boolean != 0 ? "password changed" : "password not changed");
    return result.value.boolean != 0 ? 0 : 1;
}
