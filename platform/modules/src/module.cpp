// LoadLibraryW and friends over dlopen. A module is reference-counted by its
// canonical file path; DllMain runs at the first open and the last close.
#include "platform/module.h"

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "module_table.h"
#include "platform/error.h"
#include "platform/resource.h"
#include "platform/resource_blob.h"
#include "platform/services/host_path.h"
#include "platform/services/text.h"
#include "wire/bytes.h"

namespace luma::modules {
namespace {

// Built on first use, so it exists even if another library's static initializer loads a module. It
// is recursive because LoadLibraryW and FreeLibrary hold it while DllMain runs, and DllMain may
// call back into these functions on the same thread.
std::recursive_mutex& TableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Owns the open modules. The key is the module's own address, which is also its HMODULE, so a
// handle can be checked by lookup without being dereferenced.
std::map<Module*, std::unique_ptr<Module>>& Table() {
    static std::map<Module*, std::unique_ptr<Module>> table;
    return table;
}

// The kind is part of the identity: one file opened both as a library and as a data file has two
// modules, with separate handles and reference counts. The caller holds the lock.
Module* FindByKey(const std::string& key, Module::Kind kind) {
    for (auto& [raw, module] : Table())
        if (module->key == key && module->kind == kind) return raw;
    return nullptr;
}

// The driver folder: where this library was loaded from. A program finds
// the platform library through its run path, relative to the program's own
// place, and the plug-ins sit beside it: in the build folder (everything in
// bin/) and in an installed tree (lib/<multiarch>/lumetra/) alike, wherever
// it was unpacked, with no folder fixed at build time.
const char kInThisLibrary = 0;

// Asks the loader which file contains kInThisLibrary. Symbolic links are resolved, so the result
// is the real file's folder; it is empty on failure, and Resolve then skips the driver folder.
std::filesystem::path DriverDir() {
    Dl_info info{};
    if (!dladdr(&kInThisLibrary, &info) || !info.dli_fname) return {};
    std::error_code ec;
    auto self = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path{} : self.parent_path();
}

// A bare file name is looked up in the driver folder first, the way the
// spooler finds a driver in its own folder. Names may use backslashes, as
// GetModuleFileNameW shows them.
std::filesystem::path Resolve(const std::u16string& name) {
    std::filesystem::path path = luma::files::HostPath(name);
    // "x.so" has no parent path and is looked up beside this library; "./x.so" has one and is
    // taken as given.
    if (!path.has_parent_path()) {
        static const std::filesystem::path driverDir = DriverDir();
        auto beside = driverDir / path;
        if (!driverDir.empty() && std::filesystem::exists(beside)) path = beside;
    }
    std::error_code ec;
    // The weak form accepts a path that does not exist, so a missing file is reported by the
    // caller with its own error code. Different spellings of an existing file come out as one key.
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical;
}

HMODULE AsHandle(Module* module) { return reinterpret_cast<HMODULE>(module); }

// Reads the resource section of an ELF file without running any of it.
bool ReadResourceSection(const std::filesystem::path& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    // The length is tested first, so the magic bytes, the class byte and the header copy below
    // stay inside the buffer.
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64)
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    // Offsets are compared before they are subtracted, and the room is divided by the entry size,
    // so no large value can wrap around. Once this passes, section(i) stays in the file for each i
    // below e_shnum. A count of 0 is refused too, since no name index is below it.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff > file.size() ||
        header.e_shnum > (file.size() - header.e_shoff) / sizeof(Elf64_Shdr) ||
        header.e_shstrndx >= header.e_shnum)
        return false;
    auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    Elf64_Shdr names = section(header.e_shstrndx);
    if (names.sh_offset > file.size() || names.sh_size > file.size() - names.sh_offset)
        return false;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr s = section(i);
        // A NOBITS section takes up no space in the file, so its offset and size do not describe
        // bytes that could be copied.
        if (s.sh_name >= names.sh_size || s.sh_type == SHT_NOBITS) continue;
        const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + s.sh_name);
        std::size_t room = names.sh_size - s.sh_name;
        // strnlen equal to the room left means the name has no terminator inside the name section,
        // and strcmp would read past it.
        if (strnlen(name, room) == room || std::strcmp(name, rsrc::kSectionName) != 0) continue;
        // In a file of 1000 bytes, offset 900 with size 200 is refused because 200 exceeds the
        // remaining 100.
        if (s.sh_offset > file.size() || s.sh_size > file.size() - s.sh_offset) return false;
        out.assign(file.begin() + static_cast<std::ptrdiff_t>(s.sh_offset),
                   file.begin() + static_cast<std::ptrdiff_t>(s.sh_offset + s.sh_size));
        return true;
    }
    return false;
}

}  // namespace

// WithModule is a template in the header and reaches the private mutex through this pair. Each
// Lock needs its Unlock on the same thread.
void Lock() { TableMutex().lock(); }
void Unlock() { TableMutex().unlock(); }

// Compares the handle with the table's keys and never reads through it, so null, a closed module
// or an unrelated pointer gives null. The caller holds the lock for as long as it uses the result.
Module* Find(HMODULE handle) {
    auto* raw = reinterpret_cast<Module*>(handle);
    return Table().count(raw) ? raw : nullptr;
}

// The entries point into the table and copy none of its data, so the table must outlive them. On
// failure the output is empty.
bool ParseResourceTable(const unsigned char* table, std::size_t available,
                        std::vector<ResourceEntry>& out) {
    out.clear();
    if (!table || available < rsrc::kHeaderSize || std::memcmp(table, rsrc::kMagic, 4) != 0 ||
        luma::wire::ReadLe32(table + 4) != rsrc::kVersion)
        return false;
    std::size_t total = luma::wire::ReadLe32(table + 8);
    std::size_t count = luma::wire::ReadLe32(table + 12);
    // With a total of 56 bytes there is room for (56 - 16) / 20 = 2 entries, so a count of 3 is
    // refused before any entry is read.
    if (total > available || total < rsrc::kHeaderSize ||
        count > (total - rsrc::kHeaderSize) / rsrc::kEntrySize)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = table + rsrc::kHeaderSize + i * rsrc::kEntrySize;
        std::uint32_t offset = luma::wire::ReadLe32(e + 12), size = luma::wire::ReadLe32(e + 16);
        // Offsets count from the start of the table, not from the end of the entries. One bad
        // range discards the entries already gathered, so a damaged table is never half used.
        if (offset > total || size > total - offset) {
            out.clear();
            return false;
        }
        out.push_back({luma::wire::ReadLe32(e), luma::wire::ReadLe32(e + 4),
                       luma::wire::ReadLe32(e + 8), table + offset, size});
    }
    return true;
}

}  // namespace luma::modules

using namespace luma::modules;

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string name(fileName);
    std::filesystem::path path = Resolve(name);
    // Held until the function returns, DllMain included, so another thread asking for the same
    // file waits and does not receive a module that is still attaching.
    std::lock_guard lock(TableMutex());
    if (Module* open = FindByKey(path.string(), Module::Kind::Library)) {
        ++open->references;
        return AsHandle(open);
    }
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // library's exports from satisfying symbols of libraries loaded afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto module = std::make_unique<Module>();
    module->kind = Module::Kind::Library;
    module->library = library;
    module->fileName = luma::ToUtf16(path.string());
    module->key = path.string();
    // The export is optional. A loaded table comes without a length, so its own total-size field
    // at offset 8 serves as the available size. If parsing fails, the library still loads, without
    // resources.
    if (auto table =
            reinterpret_cast<const unsigned char* (*)()>(dlsym(library, "LumaResourceTable"))) {
        const unsigned char* data = table();
        ParseResourceTable(data, data ? luma::wire::ReadLe32(data + 8) : 0, module->resources);
    }
    Module* raw = module.get();
    // Registered before DllMain runs, so the handle passed to it already works in calls made from
    // inside it. Moving the pointer leaves the Module at the same address, so raw stays valid.
    Table().emplace(raw, std::move(module));
    // DllMain may call back into the platform (the lock is recursive) and even
    // open itself again as a resource module.
    if (auto dllMain = reinterpret_cast<DllMainProc>(dlsym(library, "DllMain"))) {
        if (!dllMain(AsHandle(raw), DLL_PROCESS_ATTACH, nullptr)) {
            // A refused attach undoes the registration and gets no matching DLL_PROCESS_DETACH.
            Table().erase(raw);
            dlclose(library);
            SetLastError(1114);  // ERROR_DLL_INIT_FAILED
            return nullptr;
        }
    }
    return AsHandle(raw);
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
    // Only this flag bit is examined; without it the call is an ordinary load that runs DllMain.
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE)) return LoadLibraryW(fileName);
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::filesystem::path path = Resolve(fileName);
    std::lock_guard lock(TableMutex());
    if (Module* open = FindByKey(path.string(), Module::Kind::DataFile)) {
        ++open->references;
        return AsHandle(open);
    }
    auto module = std::make_unique<Module>();
    module->kind = Module::Kind::DataFile;
    module->fileName = luma::ToUtf16(path.string());
    module->key = path.string();
    if (!std::filesystem::exists(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The entries point into ownedTable, so the section is stored in the module before parsing. A
    // file without a usable table still gets a handle, with no resources.
    if (ReadResourceSection(path, module->ownedTable))
        ParseResourceTable(module->ownedTable.data(), module->ownedTable.size(), module->resources);
    Module* raw = module.get();
    Table().emplace(raw, std::move(module));
    return AsHandle(raw);
}

HMODULE LumaOpenResourceBlob(const unsigned char* table, LPCWSTR fileName) {
    if (!table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The table's address is its identity: opening it again returns the same handle with one more
    // reference, and the new fileName is ignored.
    std::string key = "blob:" + std::to_string(reinterpret_cast<std::uintptr_t>(table));
    std::lock_guard lock(TableMutex());
    if (Module* open = FindByKey(key, Module::Kind::Blob)) {
        ++open->references;
        return AsHandle(open);
    }
    auto module = std::make_unique<Module>();
    module->kind = Module::Kind::Blob;
    module->fileName = fileName ? std::u16string(fileName) : u"";
    module->key = key;
    // Reads bytes 8 to 11 before the magic is checked, so the caller must supply at least 12
    // readable bytes.
    ParseResourceTable(table, luma::wire::ReadLe32(table + 8), module->resources);
    Module* raw = module.get();
    Table().emplace(raw, std::move(module));
    return AsHandle(raw);
}

BOOL FreeLibrary(HMODULE handle) {
    std::lock_guard lock(TableMutex());
    Module* module = Find(handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // After two loads the count is 2: the first call leaves 1 and returns here, the second reaches
    // 0 and closes the module.
    if (--module->references > 0) return TRUE;
    if (module->kind == Module::Kind::Library) {
        // The module is still in the table during the detach call, so DllMain can use its own
        // handle. Its return value is ignored.
        if (auto dllMain = reinterpret_cast<DllMainProc>(dlsym(module->library, "DllMain")))
            dllMain(handle, DLL_PROCESS_DETACH, nullptr);
        // Saved first because erasing the entry destroys the Module that holds it.
        void* library = module->library;
        Table().erase(module);
        dlclose(library);
    } else {
        Table().erase(module);
    }
    return TRUE;
}

// A data file or blob runs no code, so any name asked of it ends in ERROR_PROC_NOT_FOUND, as a
// null name does; ERROR_INVALID_HANDLE is kept for handles not in the table.
FARPROC GetProcAddress(HMODULE handle, LPCSTR procName) {
    FARPROC proc = nullptr;
    bool found = WithModule(handle, [&](Module& module) {
        if (module.kind == Module::Kind::Library && procName)
            proc = reinterpret_cast<FARPROC>(dlsym(module.library, procName));
    });
    if (!found)
        SetLastError(ERROR_INVALID_HANDLE);
    else if (!proc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

DWORD GetModuleFileNameW(HMODULE handle, LPWSTR fileName, DWORD size) {
    std::u16string name;
    if (!handle) {
        std::error_code ec;
        name = luma::ToUtf16(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    } else if (!WithModule(handle, [&](Module& module) { name = module.fileName; })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Shown as the platform shows paths: with backslashes. The version and
    // file functions map them back (platform/services/host_path.h).
    std::replace(name.begin(), name.end(), u'/', u'\\');
    // Equality counts as too long because the terminator needs a unit. A 10-unit name with size 4
    // stores 3 units and a zero and returns 4; a name that fits returns its length, which is
    // always below size.
    if (name.size() >= size) {
        // Truncated and terminated, as the platform does it.
        std::memcpy(fileName, name.data(), (size - 1) * sizeof(WCHAR));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, name.data(), name.size() * sizeof(WCHAR));
    fileName[name.size()] = 0;
    return static_cast<DWORD>(name.size());
}
