#include "module_strings.h"

#include "ui/module_handle.h"
#include "ui/string_loader.h"

namespace luma::portmon {

std::optional<std::u16string> LoadModuleString(UINT id) {
    lumaui::StringLoader loader(lumaui::ResourceModule());
    if (!loader.Load(id)) return std::nullopt;
    return std::u16string(loader.Text(), static_cast<std::size_t>(loader.Length()));
}

}  // namespace luma::portmon
