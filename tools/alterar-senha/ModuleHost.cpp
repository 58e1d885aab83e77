#include "ModuleHost.h"

#include <dlfcn.h>

#include <stdexcept>

ModuleHost::ModuleHost(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error("cannot load the module " + path + ": " +
                                 (why != nullptr ? why : "unknown reason"));
    }
    try {
        initialize_ = entry<CsInitializeFn>(CS_ENTRY_INITIALIZE);
        finalize_ = entry<CsFinalizeFn>(CS_ENTRY_FINALIZE);
        info_ = entry<CsGetPackageInfoTableFn>(CS_ENTRY_GET_PACKAGE_INFO_TABLE);
        cria_ = entry<CsCriaAlterarSenhaFn>(CS_ENTRY_CRIA_ALTERAR_SENHA);
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

ModuleHost::~ModuleHost() {
    finalize();
    dlclose(handle_);
}

template <class F>
F ModuleHost::entry(const char* name) const {
    void* p = symbol(name);
    if (p == nullptr) throw std::runtime_error(std::string("the module has no entry ") + name);
    return reinterpret_cast<F>(p);
}

void* ModuleHost::symbol(const char* name) const noexcept {
    return dlsym(handle_, name);
}

void ModuleHost::initialize() {
    if (initialised_) return;
    initialize_();
    initialised_ = true;
}

void ModuleHost::finalize() {
    if (!initialised_) return;
    finalize_();
    initialised_ = false;
}

std::optional<bool> ModuleHost::changePassword(std::string_view code) {
    CsVariant params[1]{};
    params[0].type = CS_VT_STRING;
    params[0].value.string.data = code.data();
    params[0].value.string.length = static_cast<std::int32_t>(code.size());
    return changePassword(params, 0);
}

std::optional<bool> ModuleHost::changePassword(const CsVariant* params, int high) {
    CsVariant result{};
    result.type = CS_VT_EMPTY;  // stays so when the dialog could not be shown
    cria_(params, high, &result);
    if (result.type != CS_VT_BOOLEAN) return std::nullopt;
    return result.value.boolean != 0;
}
