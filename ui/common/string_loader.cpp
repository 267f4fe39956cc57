/*
 * Loads a string by trial: each round allocates and locks a block, lets LoadStringW fill it, then
 * keeps the block or frees it and tries 32 characters more. The object owns the kept block until
 * Release, which Load and the destructor both call.
 */
#include "string_loader.h"

#include "module_handle.h"
#include "platform/memory.h"
#include "platform/resource.h"

namespace luma::framework {

StringLoader::StringLoader(HINSTANCE module) { RememberModuleHandle(module); }

StringLoader::~StringLoader() { Release(); }

BOOL StringLoader::Load(UINT id) {
    Release();
    // The platform gives no length up front: grow until the text fits with
    // room for its terminator.
    for (int size = kGrowth;; size += kGrowth) {
        HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(size) * sizeof(WCHAR));
        if (!block) return FALSE;
        auto* buffer = static_cast<LPWSTR>(GlobalLock(block));
        if (!buffer) {
            GlobalFree(block);
            return FALSE;
        }
        const int count = LoadStringW(ModuleHandle(), id, buffer, size);
        if (count <= 0) {
            GlobalUnlock(block);
            GlobalFree(block);
            return FALSE;
        }
        // LoadStringW cuts a long text to size - 1 characters, so 31 in a buffer of 32 may be a
        // cut text and is retried with 64, while 30 is accepted.
        if (count + 1 < size) {
            block_ = block;
            text_ = buffer;
            capacity_ = size;
            return TRUE;
        }
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

void StringLoader::Release() {
    if (block_) {
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    block_ = nullptr;
    text_ = nullptr;
    capacity_ = 0;
}

}  // namespace luma::framework
