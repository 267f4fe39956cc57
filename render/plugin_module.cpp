/*
 * Holds one module handle in an atomic, which reads as null until a handle is stored.
 */
#include "render/plugin_module.h"

#include <atomic>

namespace luma::render {
namespace {
std::atomic<HMODULE> pluginModule{nullptr};
}

HMODULE PluginModule() { return pluginModule.load(); }
void RememberPluginModule(HMODULE module) { pluginModule.store(module); }

}  // namespace luma::render
