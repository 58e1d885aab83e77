#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controlesenha/Pkg_rev00015.h"

// A host's hold on the change-password module: loaded with dlopen (no link
// to it), its entries taken with dlsym, and unloaded again. Failures to load
// throw std::runtime_error; the module's own failures are its to show.
class ModuleHost {
public:
    // path: the module's file; a bare file name is searched the loader's way
    // (the program's run path, then the system's folders).
    explicit ModuleHost(const std::string& path = CS_MODULE_FILE);
    // Finalize (when initialised) and unload.
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    void initialize();
    void finalize();

    // Opens the dialog for the operator code (Windows-1252 bytes) and waits
    // for it to close: true when the password was changed, false when not,
    // nothing when the dialog could not be shown.
    [[nodiscard]] std::optional<bool> changePassword(std::string_view code);
    // The same with a parameter array of the caller's making.
    [[nodiscard]] std::optional<bool> changePassword(const CsVariant* params, int high);

    // The operator's password situation (getSituacaoSenha): its result code,
    // the situation when it is CS_SITUATION_OK, the failure text when it is
    // CS_SITUATION_FAILURE. Throws std::runtime_error when the module has no
    // such entry.
    struct Situation {
        std::int32_t result = CS_SITUATION_FAILURE;
        CsPasswordSituation situation{};
        std::string failure;
    };
    [[nodiscard]] Situation passwordSituation(std::string_view code) const;
    [[nodiscard]] Situation passwordSituation(const CsVariant& code) const;

    [[nodiscard]] const CsPackageInfo& packageInfo() const { return *info_(); }
    [[nodiscard]] void* handle() const noexcept { return handle_; }
    // An entry by name, or nullptr.
    [[nodiscard]] void* symbol(const char* name) const noexcept;

private:
    template <class F>
    F entry(const char* name) const;

    void* handle_ = nullptr;
    bool initialised_ = false;
    CsInitializeFn initialize_ = nullptr;
    CsFinalizeFn finalize_ = nullptr;
    CsGetPackageInfoTableFn info_ = nullptr;
    CsCriaAlterarSenhaFn cria_ = nullptr;
    CsGetSituacaoSenhaFn situation_ = nullptr;  // null in a module without it
};
