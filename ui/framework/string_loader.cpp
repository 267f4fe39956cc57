/*
 * Loads a string into a block of its own, growing the block until the text surely fits. A block
 * that is too small is unlocked and freed before the next try; the one that fits stays locked,
 * with text_ pointing into it, until Release.
 */
#include "ui/framework/string_loader.h"

#include "platform/memory.h"
#include "platform/resource.h"
#include "ui/framework/module_handle.h"

namespace luma::framework {
namespace {
constexpr int kGrowth = 32;
// A string table entry holds at most 65535 units; past that the growth
// would never end, so the loop is bounded by it.
constexpr int kLongestString = 65535;
}  // namespace

StringLoader::StringLoader(HMODULE module) { NoteResourceModule(module); }

StringLoader::~StringLoader() { Release(); }

BOOL StringLoader::Load(UINT id) {
    Release();
    // The sizes tried are 32, 64 and so on up to 65536, the last multiple of 32 within the bound.
    for (int size = kGrowth; size <= kLongestString + kGrowth; size += kGrowth) {
        HGLOBAL block =
            GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size) * sizeof(WCHAR));
        auto* text = block ? static_cast<LPWSTR>(GlobalLock(block)) : nullptr;
        if (!text) {
            if (block) GlobalFree(block);
            return FALSE;
        }
        int count = LoadStringW(ResourceModule(), id, text, size);
        if (count <= 0) {
            GlobalUnlock(block);
            GlobalFree(block);
            return FALSE;
        }
        // A count of size - 1 may mean a cut text, so 31 in 32 is tried again with 64.
        if (count + 1 < size) {
            block_ = block;
            text_ = text;
            length_ = count;
            capacity_ = size;
            return TRUE;
        }
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return FALSE;
}

void StringLoader::Release() {
    // Without a successful load there is no block, so repeated calls do no harm.
    if (block_) {
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    block_ = nullptr;
    text_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

}  // namespace luma::framework
