// Resource lookups over a module's table, in the platform's language with a
// fallback to the other languages.
#include "platform/resource.h"

#include <cstring>

#include "module_table.h"
#include "platform/error.h"
#include "platform/language.h"
#include "platform/resource_blob.h"

using namespace luma::modules;

namespace {

// The preference order: the asked language, the user interface's, neutral, English, any.
const ResourceEntry* Lookup(Module& module, std::uint32_t type, std::uint32_t id,
                            std::uint32_t asked) {
    // Ranks each entry that matches type and id and keeps the lowest rank. With Japanese asked and
    // only an English entry present, that entry gets rank 3 and is returned; null means that no
    // language has the resource.
    const ResourceEntry* best = nullptr;
    // Any value above 4, the worst rank, lets the first match in.
    int bestRank = 99;
    std::uint32_t ui = GetUserDefaultUILanguage();
    for (const ResourceEntry& e : module.resources) {
        if (e.type != type || e.id != id) continue;
        int rank = e.language == asked                      ? 0
                   : e.language == ui                       ? 1
                   : e.language == luma::rsrc::kLangNeutral ? 2
                   : e.language == luma::rsrc::kLangEnglish ? 3
                                                            : 4;
        // The strict comparison keeps the earlier table entry when two ranks are equal.
        if (rank < bestRank) {
            best = &e;
            bestRank = rank;
        }
    }
    return best;
}

HRSRC Find(HMODULE handle, LPCWSTR name, LPCWSTR type, std::uint32_t language) {
    // Past this check both pointers are plain 16-bit numbers, so LOWORD below loses nothing.
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
        // Only integer names and types exist in this system's tables.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const ResourceEntry* entry = nullptr;
    // The result tells a handle that is not open from a resource that is not there, which get
    // different errors.
    bool open = WithModule(handle, [&](Module& module) {
        entry = Lookup(module, LOWORD(type), LOWORD(name), language);
    });
    if (!open) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!entry) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // An HRSRC is the address of the table entry itself. Nothing is allocated, and EntryOf
    // recognises it by that address.
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

// The entry behind an HRSRC, checked against the module's table.
const ResourceEntry* EntryOf(HMODULE handle, HRSRC resource) {
    // Compares addresses without reading through the HRSRC, so a null one or one from another
    // module simply finds nothing.
    const ResourceEntry* found = nullptr;
    WithModule(handle, [&](Module& module) {
        for (const ResourceEntry& e : module.resources)
            if (reinterpret_cast<const void*>(&e) == reinterpret_cast<const void*>(resource))
                found = &e;
    });
    return found;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    return Find(module, name, type, GetUserDefaultUILanguage());
}

// Type comes before name here, the reverse of FindResourceW, so the two are swapped back for Find.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    return Find(module, name, type, language);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = EntryOf(module, resource);
    if (!entry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<unsigned char*>(entry->data);
}

// LoadResource already returns the address of the bytes, so there is nothing left to lock.
LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = EntryOf(module, resource);
    if (!entry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return entry->size;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Failures below then leave an empty string. With max 0 the buffer is a pointer slot and stays
    // untouched.
    if (max > 0) buffer[0] = 0;
    // Strings lie in blocks of sixteen numbered from 1: id 17 is in block 17 / 16 + 1 = 2, at
    // entry 17 % 16 = 1.
    HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (!block) return 0;
    const auto* data = static_cast<const unsigned char*>(LoadResource(module, block));
    DWORD size = SizeofResource(module, block);
    DWORD pos = 0;
    // Entries vary in length, so the earlier ones must be walked. The size checks end the walk in
    // a short block.
    for (UINT entry = 0;; ++entry) {
        if (pos + 2 > size) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        // The count is little-endian and in UTF-16 units, hence the doubling wherever it is added
        // to pos.
        DWORD count = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        if (pos + count * 2 > size) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return 0;
        }
        if (entry == id % 16) {
            // An empty entry is how a block marks an unused id, so it is reported as not found.
            if (count == 0) {
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
                return 0;
            }
            const auto* text = reinterpret_cast<const WCHAR*>(data + pos);
            // With max 0 the caller gets a pointer into the table instead of a copy. That text has
            // no terminator, so the returned count is its only length.
            if (max == 0) {
                *reinterpret_cast<const WCHAR**>(buffer) = text;
                return static_cast<int>(count);
            }
            // Keeps one unit for the terminator: 16 units into a buffer of 4 copies 3.
            int copied = static_cast<int>(count) < max - 1 ? static_cast<int>(count) : max - 1;
            std::memcpy(buffer, text, static_cast<std::size_t>(copied) * sizeof(WCHAR));
            buffer[copied] = 0;
            return copied;
        }
        pos += count * 2;
    }
}

PVOID EngFindResource(HANDLE module, int name, int type, PULONG size) {
    auto handle = static_cast<HMODULE>(module);
    HRSRC resource = FindResourceW(handle, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
    if (!resource) return nullptr;
    // The size is written only on success; after a failed lookup the caller's variable keeps its
    // old value.
    if (size) *size = SizeofResource(handle, resource);
    return LoadResource(handle, resource);
}
