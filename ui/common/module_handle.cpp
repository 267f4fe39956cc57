/*
 * Holds the handle in an atomic whose acquire load also shows what the storing thread wrote
 * before.
 */
#include "module_handle.h"

#include <atomic>

namespace luma::framework {
namespace {
std::atomic<HINSTANCE> module{nullptr};
}

HINSTANCE ModuleHandle() { return module.load(std::memory_order_acquire); }

void RememberModuleHandle(HINSTANCE handle) {
    if (handle) module.store(handle, std::memory_order_release);
}

}  // namespace luma::framework
