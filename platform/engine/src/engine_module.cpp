// Modules that a graphics plug-in opened itself are released through the engine.
#include "platform/engine.h"
#include "platform/module.h"

void EngFreeModule(HANDLE h) {
    if (h) FreeLibrary(static_cast<HMODULE>(h));
}
