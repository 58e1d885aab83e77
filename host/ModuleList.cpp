#include "ModuleList.h"

#include <algorithm>
#include <mutex>

namespace cs::host {
namespace {

// Loading and unloading may happen on any thread, reading on another.
struct List {
    std::mutex lock;
    std::vector<LibModule> modules;
};

List& list() {
    static List l;
    return l;
}

}  // namespace

void RegisterModule(const LibModule& module) {
    List& l = list();
    const std::scoped_lock guard(l.lock);
    const auto it = std::find_if(l.modules.begin(), l.modules.end(),
                                 [&](const LibModule& m) { return m.instance == module.instance; });
    if (it != l.modules.end()) {
        *it = module;
    } else {
        l.modules.push_back(module);
    }
}

void UnregisterModule(const void* instance) noexcept {
    List& l = list();
    const std::scoped_lock guard(l.lock);
    std::erase_if(l.modules, [instance](const LibModule& m) { return m.instance == instance; });
}

std::vector<LibModule> LoadedModules() {
    List& l = list();
    const std::scoped_lock guard(l.lock);
    return l.modules;
}

}  // namespace cs::host
