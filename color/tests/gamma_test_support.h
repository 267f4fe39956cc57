// Modules that carry (or lack) the gamma table, for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "color/gamma_table.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "platform/resource_blob.h"

LUMA_DECLARE_RESOURCES(lumaui);
LUMA_DECLARE_RESOURCES(lumarender);

namespace luma::color::testing {

inline HMODULE UiModule() {
    static const HMODULE module = LumaOpenResourceBlob(luma_resources_lumaui, u"lumaui.so");
    return module;
}

inline HMODULE RenderModule() {
    static const HMODULE module = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender.so");
    return module;
}

// A resource table holding one neutral resource of the given type and id;
// it must outlive the module opened over it.
inline std::vector<unsigned char> OneResourceTable(std::uint32_t type, std::uint32_t id,
                                                   const std::vector<unsigned char>& data) {
    const std::uint32_t dataOffset = rsrc::kHeaderSize + rsrc::kEntrySize;
    const std::uint32_t total = dataOffset + static_cast<std::uint32_t>(data.size());
    std::vector<unsigned char> table(total, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int n = 0; n < 4; ++n) table[at + n] = static_cast<unsigned char>(v >> (8 * n));
    };
    std::memcpy(table.data(), rsrc::kMagic, 4);
    put32(4, rsrc::kVersion);
    put32(8, total);
    put32(12, 1);
    const std::uint32_t entry[5] = {type, id, rsrc::kLangNeutral, dataOffset,
                                    static_cast<std::uint32_t>(data.size())};
    for (int n = 0; n < 5; ++n) put32(rsrc::kHeaderSize + 4 * n, entry[n]);
    std::memcpy(table.data() + dataOffset, data.data(), data.size());
    return table;
}

}  // namespace luma::color::testing
