/*
 * Keeps one process-wide module handle and finds resources in it by type and id, holding a pointer
 * and size rather than a copy.
 */
#include "settings/eng_resource_loader.h"

#include <atomic>

#include "platform/resource.h"

namespace luma::settings {
namespace {
std::atomic<HANDLE> processModule{nullptr};
}

HANDLE SettingsModule() { return processModule.load(std::memory_order_acquire); }

void SetSettingsModule(HANDLE module) {
    // Null is ignored, so a loader built without a module keeps the one set before.
    if (module) processModule.store(module, std::memory_order_release);
}

EngResourceLoader::EngResourceLoader(HANDLE module, int type) : type_(type) {
    SetSettingsModule(module);
}

BOOL EngResourceLoader::Load(int key) { return LoadId(key); }

void EngResourceLoader::Release() { Forget(); }

BOOL EngResourceLoader::LoadId(int id) {
    // Clearing first means a failed load never leaves the previous resource's data behind.
    Forget();
    // Resource ids are 16-bit; a key from a damaged record must not alias another id.
    if (id < 0 || id > 0xFFFF) return FALSE;
    ULONG size = 0;
    PVOID data = EngFindResource(SettingsModule(), id, type_, &size);
    if (!data) return FALSE;
    data_ = data;
    size_ = size;
    return TRUE;
}

}  // namespace luma::settings
