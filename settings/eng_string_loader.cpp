/*
 * Finds the string table block that holds an id, picks the string out of it and copies it into a
 * zero-terminated buffer the loader owns.
 */
#include "settings/eng_string_loader.h"

#include <cstring>

#include "platform/memory.h"
#include "settings/string_block.h"

namespace luma::settings {

EngStringLoader::EngStringLoader(HANDLE module) : EngResourceLoader(module, kStringType) {}

EngStringLoader::~EngStringLoader() { EngStringLoader::Release(); }

BOOL EngStringLoader::Load(int stringId) {
    Release();
    if (stringId < 0 || stringId > 0xFFFF) return FALSE;
    const WORD id = static_cast<WORD>(stringId);
    if (!LoadId(StringBlockId(id))) return FALSE;
    const auto entry = FindStringInBlock(Data(), Size(), StringBlockIndex(id));
    // The entry still points into the module's data; only the loader's own reference is dropped
    // here.
    Forget();
    if (!entry) return FALSE;
    // GPTR zeroes the memory, so the extra unit is already the terminator, even for an empty
    // string.
    auto* buffer = static_cast<LPWSTR>(GlobalAlloc(GPTR, (entry->count + 1) * sizeof(WCHAR)));
    if (!buffer) return FALSE;
    if (entry->count) std::memcpy(buffer, entry->units, entry->count * sizeof(WCHAR));
    text_ = buffer;
    length_ = entry->count;
    return TRUE;
}

void EngStringLoader::Release() {
    if (text_) GlobalFree(text_);
    text_ = nullptr;
    length_ = 0;
    Forget();
}

}  // namespace luma::settings
