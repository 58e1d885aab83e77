#pragma once

#include <vector>

#include "host/DllExport.h"

// The list of modules loaded into the process: each registers itself when it
// is loaded and leaves when it is unloaded, so the host library knows where
// each module's resources (its translations) come from.
namespace cs::host {

// A module's entry, owned by the module itself (the list allocates nothing,
// so it holds nothing that could outlive the code that put it there).
struct LibModule {
    LibModule* next = nullptr;  // the list's link
    // The module's own handle: the address its file is mapped at.
    const void* instance = nullptr;
    // Where its resources come from: a satellite (a translation loaded from
    // beside the module) or, when there is none, the instance itself.
    const void* resource = nullptr;
    // The module's file name as the loader knows it.
    const char* fileName = nullptr;
};

// Adds a module's entry; an entry already in the list stays once.
CS_DLL_EXPORT void RegisterModule(LibModule* module) noexcept;
// Removes the entry; nothing when it is absent.
CS_DLL_EXPORT void UnregisterModule(LibModule* module) noexcept;
// Copies of the entries of the modules loaded now, the latest first.
[[nodiscard]] CS_DLL_EXPORT std::vector<LibModule> LoadedModules();

}  // namespace cs::host
