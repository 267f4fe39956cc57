// The one module handle of the library that compiles this framework in: every
// string and resource is loaded from it. DllMain supplies it; loaders and
// dialogs given a non-zero handle store it for all later loads.
//
// Each library carries its own copy, so libraries that compile this in must
// keep their symbols hidden (CXX_VISIBILITY_PRESET hidden).
#pragma once

#include "platform/types.h"

namespace luma::framework {

HINSTANCE ModuleHandle();
// Stores the handle when it is non-zero; null leaves the stored one.
void RememberModuleHandle(HINSTANCE module);

}  // namespace luma::framework
