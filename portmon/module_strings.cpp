/*
 * Copies a string resource out of a loader that lives only for the call, so the result does not
 * depend on it.
 */
#include "portmon/module_strings.h"

#include "ui/framework/module_handle.h"
#include "ui/framework/string_loader.h"

namespace luma::portmon {

std::optional<std::u16string> LoadModuleString(UINT id) {
    luma::framework::StringLoader loader(luma::framework::ResourceModule());
    if (!loader.Load(id)) return std::nullopt;
    return std::u16string(loader.Text(), static_cast<std::size_t>(loader.Length()));
}

}  // namespace luma::portmon
