// The registry's C++ side: where the hive is stored, and direct access for
// the host and tests. The plug-ins see only the functions of platform/registry.h.
//
// Paths are below HKEY_LOCAL_MACHINE, parts separated by backslashes,
// compared without regard to letter case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace luma::registry {

struct Value {
    DWORD type = 0;                  // REG_SZ, REG_DWORD ...
    std::vector<std::uint8_t> data;  // the bytes exactly as stored
};

class Registry {
  public:
    static Registry& Instance();

    // The hive is kept in <dir>/registry.json. Loads the file when it exists,
    // replacing the keys in memory; open key handles of the old tree answer
    // ERROR_KEY_DELETED. From then on each change is made to the file as it
    // is on disk at that moment, under a lock on it (read, change, written
    // beside and renamed over), and then in memory: a change that another
    // process made meanwhile stays, and a change that cannot be stored is not
    // made (the platform functions answer ERROR_REGISTRY_CORRUPT for a file
    // that cannot be read, which is left as it is, and
    // ERROR_REGISTRY_IO_FAILED for one that cannot be written).
    // A file that cannot be read leaves the registry empty and in memory only
    // (the file is not overwritten) and returns false. An empty path keeps the
    // registry in memory only.
    bool SetStateDirectory(const std::filesystem::path& dir);
    std::filesystem::path StateDirectory() const;
    // The file it is stored in (empty when in memory only).
    std::filesystem::path StateFile() const;
    // Why the last change could not be stored (the file could not be read or
    // written), empty after one that was.
    std::string LastSaveError() const;

    bool KeyExists(std::u16string_view path) const;
    std::optional<Value> GetValue(std::u16string_view path, std::u16string_view name) const;
    std::optional<DWORD> GetDword(std::u16string_view path, std::u16string_view name) const;
    // A REG_SZ or REG_EXPAND_SZ value up to its first terminator.
    std::optional<std::u16string> GetString(std::u16string_view path,
                                            std::u16string_view name) const;
    // Creates the key (and its parents) when missing. These changes, like
    // those of the platform functions, are false when they cannot be stored.
    bool SetValue(std::u16string_view path, std::u16string_view name, const Value& value);
    bool SetDword(std::u16string_view path, std::u16string_view name, DWORD value);
    // Stored as REG_SZ with its terminator.
    bool SetString(std::u16string_view path, std::u16string_view name, std::u16string_view value);
    // Removes the key with all its subkeys; false when it does not exist.
    bool DeleteTree(std::u16string_view path);
    // Names in enumeration order.
    std::vector<std::u16string> SubKeys(std::u16string_view path) const;
    std::vector<std::u16string> ValueNames(std::u16string_view path) const;

    // Test seam: the key and everything below it refuse changes through the
    // platform functions (creating subkeys, writing or deleting values,
    // deleting keys) with ERROR_ACCESS_DENIED, as a key without write rights.
    void SetAccessDenied(std::u16string_view path, bool denied);

    // Forgets every key and returns to memory only (tests).
    void Reset();

    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    Registry();
    std::unique_ptr<Impl> impl_;
};

}  // namespace luma::registry
