#include "host/ModuleList.h"

#include <mutex>

namespace cs::host {
namespace {

// Trivially destructible: modules unregister from their unload code, which
// may run after this library's own static objects are gone at process exit.
std::mutex lock;
LibModule* head = nullptr;

}  // namespace

void RegisterModule(LibModule* module) noexcept {
    if (module == nullptr) return;
    const std::scoped_lock guard(lock);
    for (const LibModule* m = head; m != nullptr; m = m->next) {
        if (m == module) return;
    }
    module->next = head;
    head = module;
}

void UnregisterModule(LibModule* module) noexcept {
    const std::scoped_lock guard(lock);
    for (LibModule** link = &head; *link != nullptr; link = &(*link)->next) {
        if (*link == module) {
            *link = module->next;
            module->next = nullptr;
            return;
        }
    }
}

std::vector<LibModule> LoadedModules() {
    const std::scoped_lock guard(lock);
    std::vector<LibModule> out;
    for (const LibModule* m = head; m != nullptr; m = m->next) out.push_back(*m);
    return out;
}

}  // namespace cs::host
