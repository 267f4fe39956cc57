#include "ui/framework/module_handle.h"

#include <atomic>

namespace luma::framework {
namespace {
// Written at process attach and by loaders, always with the same value; the
// atomic keeps concurrent entry calls well defined.
std::atomic<HMODULE> resourceModule{nullptr};
}  // namespace

HMODULE ResourceModule() { return resourceModule.load(std::memory_order_acquire); }

void NoteResourceModule(HMODULE module) {
    if (module) resourceModule.store(module, std::memory_order_release);
}

}  // namespace luma::framework
