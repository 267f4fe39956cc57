/*
 * Finds the gamma table in the module the source was made for, by the lookup chosen at
 * construction, and checks both routes' results in one place. The caller gets a pointer into the
 * resource itself, so it must not be freed and is valid only while that module stays loaded.
 */
#include "color/gamma_table.h"

#include "platform/resource.h"

namespace luma::color {

const BYTE* GammaTableSource::Find() const {
    if (module_ == nullptr) {
        return nullptr;
    }
    const void* data = nullptr;
    std::size_t size = 0;
    switch (lookup_) {
        case Lookup::None:
            return nullptr;
        case Lookup::Module: {
            const HMODULE module = static_cast<HMODULE>(module_);
            const HRSRC found =
                FindResourceW(module, MAKEINTRESOURCEW(id_), MAKEINTRESOURCEW(kGammaTableType));
            if (found == nullptr) {
                return nullptr;
            }
            const HGLOBAL loaded = LoadResource(module, found);
            if (loaded == nullptr) {
                return nullptr;
            }
            data = LockResource(loaded);
            size = SizeofResource(module, found);
            break;
        }
        case Lookup::Engine: {
            ULONG engineSize = 0;
            data = EngFindResource(module_, id_, kGammaTableType, &engineSize);
            size = engineSize;
            break;
        }
    }
    // Exactly 2816 bytes or more pass; anything beyond the eleven rows is ignored.
    if (data == nullptr || size < kGammaTableSize) {
        return nullptr;
    }
    return static_cast<const BYTE*>(data);
}

}  // namespace luma::color
