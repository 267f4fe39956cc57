// The plug-in's own module handle, remembered at process attach. It is the
// only value the plug-in shares between its instances.
#pragma once

#include "platform/types.h"

namespace luma::render {

HMODULE PluginModule();
void RememberPluginModule(HMODULE module);

}  // namespace luma::render
