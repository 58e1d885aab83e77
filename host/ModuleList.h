#pragma once

#include <QString>
#include <vector>

#include "cs_dll_export.h"

// The list of modules loaded into the process: each registers itself when it
// is loaded and leaves when it is unloaded, so the host library knows where
// each module's resources (its translations) come from.
namespace cs::host {

struct LibModule {
    // The module's own handle: the address its file is mapped at.
    const void* instance = nullptr;
    // Where its resources come from: a satellite (a translation loaded from
    // beside the module) or, when there is none, the instance itself.
    const void* resource = nullptr;
    QString fileName;
};

// Adds a module; a module already in the list is replaced.
CS_DLL_EXPORT void RegisterModule(const LibModule& module);
// Removes the module with that instance handle; nothing when it is absent.
CS_DLL_EXPORT void UnregisterModule(const void* instance) noexcept;
// The modules loaded now, in the order they registered.
[[nodiscard]] CS_DLL_EXPORT std::vector<LibModule> LoadedModules();

}  // namespace cs::host
