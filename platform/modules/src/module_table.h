// The platform's table of open modules: shared libraries opened with
// LoadLibraryW, library files opened for their resources only, and resource
// tables handed in by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace luma::modules {

struct ResourceEntry {
    std::uint32_t type;
    std::uint32_t id;
    std::uint32_t language;
    const unsigned char* data;
    std::uint32_t size;
};

struct Module {
    enum class Kind { Library, DataFile, Blob } kind;
    void* library = nullptr;  // dlopen handle of a Library
    std::u16string fileName;
    std::string key;                        // canonical path (or blob address) that identifies it
    std::vector<unsigned char> ownedTable;  // a DataFile's copy of its table
    std::vector<ResourceEntry> resources;
    int references = 1;
};

// Parses a resource table; false when it is damaged (the module then has no resources).
bool ParseResourceTable(const unsigned char* table, std::size_t available,
                        std::vector<ResourceEntry>& out);

// Looks a module up and keeps the table locked while `use` runs.
// Returns false (last error ERROR_INVALID_HANDLE) when the handle is not an open module.
template <typename Use>
bool WithModule(HMODULE handle, Use&& use);

Module* Find(HMODULE handle);  // caller holds the lock
void Lock();
void Unlock();

template <typename Use>
bool WithModule(HMODULE handle, Use&& use) {
    Lock();
    Module* module = Find(handle);
    if (module) use(*module);
    Unlock();
    return module != nullptr;
}

}  // namespace luma::modules
