/*
 * Finds one resource of the remembered module by type and mapped key, and keeps a pointer to its
 * data. Load clears the old result first, so after a failure Data() is null and Size() is 0.
 */
#include "resource_loader.h"

#include "module_handle.h"
#include "platform/resource.h"

namespace luma::framework {

ResourceLoader::ResourceLoader(HINSTANCE module, WORD type) : type_(type) { RememberModuleHandle(module); }

BOOL ResourceLoader::Load(int key) {
    Release();
    HMODULE module = ModuleHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(ResourceId(key)), MAKEINTRESOURCEW(type_));
    if (!found) return FALSE;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return FALSE;
    data_ = LockResource(loaded);
    if (!data_) return FALSE;
    size_ = SizeofResource(module, found);
    return TRUE;
}

// Only the pointer is dropped: the bytes belong to the module.
void ResourceLoader::Release() {
    data_ = nullptr;
    size_ = 0;
}

}  // namespace luma::framework
