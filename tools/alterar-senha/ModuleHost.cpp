/*
 * Loads the change-password module at run time and wraps its C entries. The constructor resolves
 * every required entry or unloads and throws; getSituacaoSenha is optional and left null when
 * absent. initialize and finalize are guarded by one flag so that each runs once per pairing, and
 * the destructor finalizes before dlclose. The string overloads wrap the caller's bytes in a
 * CsVariant that points into the caller's buffer, so that buffer must outlive the call.
 */
#include "tools/alterar-senha/ModuleHost.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

// A bare file name is looked for where the loader would look for a library
// of this program: its run path first. Done here rather than left to dlopen,
// which searches the run path of its caller; under a sanitizer the caller is
// the sanitizer's own library.
std::string onSearchPath(const std::string& file) {
    // A name with a slash is a path, and dlopen takes it as given without searching.
    if (file.find('/') != std::string::npos) return file;
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    // Any failure while reading the search list falls back to the bare name.
    if (self == nullptr || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return file;
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (dlinfo(self, RTLD_DI_SERINFO, info) != 0) return file;
    for (unsigned i = 0; i < info->dls_cnt; ++i) {
        const std::string candidate = std::string(info->dls_serpath[i].dls_name) + "/" + file;
        // The first readable candidate in search order wins.
        if (access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return file;  // the loader's own search (its cache) decides
}

}  // namespace

ModuleHost::ModuleHost(const std::string& path) {
    handle_ = dlopen(onSearchPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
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
        // Optional entry: symbol returns nullptr instead of throwing, and passwordSituation checks
        // for it.
        situation_ = reinterpret_cast<CsGetSituacaoSenhaFn>(symbol(CS_ENTRY_GET_SITUACAO_SENHA));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here before
        // rethrowing.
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
    // A second call without finalize does nothing, so the module's initializer runs once.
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
    // Any type other than boolean, including the untouched empty one, means the dialog was not
    // shown.
    if (result.type != CS_VT_BOOLEAN) return std::nullopt;
    return result.value.boolean != 0;
}

ModuleHost::Situation ModuleHost::passwordSituation(std::string_view code) const {
    CsVariant v{};
    v.type = CS_VT_STRING;
    v.value.string.data = code.data();
    v.value.string.length = static_cast<std::int32_t>(code.size());
    return passwordSituation(v);
}

ModuleHost::Situation ModuleHost::passwordSituation(const CsVariant& code) const {
    if (situation_ == nullptr) {
        throw std::runtime_error(std::string("the module has no entry ") +
                                 CS_ENTRY_GET_SITUACAO_SENHA);
    }
    Situation s;
    // Zero-filled so that a buffer the module never writes reads as an empty string.
    char failure[512] = {};
    s.result = situation_(&code, &s.situation, failure, sizeof failure);
    if (s.result == CS_SITUATION_FAILURE) s.failure = failure;
    return s;
}
