// The plug-in's own module: every resource, string and dialog load reads from it.
#pragma once

#include "platform/types.h"

namespace luma::framework {

// The module recorded at process attach (or by the last loader constructed
// with a non-null module); null before either.
HMODULE ResourceModule();
// A non-null module becomes the module of all later loads; null changes nothing.
void NoteResourceModule(HMODULE module);

}  // namespace luma::framework
