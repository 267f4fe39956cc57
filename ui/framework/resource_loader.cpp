/*
 * Looks up a resource by type and mapped key in the shared module. Load resets the old result
 * first and stores the new one only once the data is there.
 */
#include "ui/framework/resource_loader.h"

#include "platform/resource.h"
#include "ui/framework/module_handle.h"

namespace luma::framework {

ResourceLoader::ResourceLoader(HMODULE module, WORD type) : type_(type) {
    NoteResourceModule(module);
}

BOOL ResourceLoader::Load(int key) {
    Release();
    HMODULE module = ResourceModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IdForKey(key)), MAKEINTRESOURCEW(type_));
    if (!found) return FALSE;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return FALSE;
    data_ = data;
    size_ = SizeofResource(module, found);
    return TRUE;
}

// Nothing needs freeing: LockResource takes no lock to undo, and the bytes stay with the module.
void ResourceLoader::Release() {
    data_ = nullptr;
    size_ = 0;
}

}  // namespace luma::framework
