// The registry's tree, its open key handles and its file, shared by the
// platform functions and the C++ service. Everything here is used with
// Impl::mutex held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/services/registry_service.h"

namespace luma::registry {

// The form of a name that comparisons and the order of subkeys use.
std::u16string FoldName(std::u16string_view name);
// The non-empty parts of a backslash-separated path.
std::vector<std::u16string_view> SplitPath(std::u16string_view path);
// FILETIME units (100 ns since 1601) of the wall clock.
std::uint64_t FileTimeNow();

struct Node {
    std::u16string name;
    Node* parent = nullptr;
    std::map<std::u16string, std::shared_ptr<Node>>
        children;                                          // by folded name: the enumeration order
    std::vector<std::pair<std::u16string, Value>> values;  // in the order first set
    bool deleted = false;
    bool isVolatile = false;
    std::uint64_t lastWrite = 0;

    Value* FindValue(std::u16string_view valueName);
    std::shared_ptr<Node> FindChild(std::u16string_view childName) const;
    // Sets the value (a new name goes last) or removes it (false when missing).
    void PutValue(std::u16string_view valueName, Value value);
    bool RemoveValue(std::u16string_view valueName);
    void Touch() { lastWrite = FileTimeNow(); }
};

struct OpenKey {
    std::shared_ptr<Node> node;
    REGSAM access = 0;
};

struct Registry::Impl {
    std::mutex mutex;
    std::shared_ptr<Node> root = std::make_shared<Node>();
    std::unordered_map<ULONG_PTR, OpenKey> handles;
    ULONG_PTR nextHandle = 0x7E5000000000ull;
    std::filesystem::path stateDir;
    bool persistent = false;  // each change is stored in the file
    std::string lastSaveError;
    std::set<std::u16string> denied;  // folded paths refusing changes

    Impl() { root->name = u"HKEY_LOCAL_MACHINE"; }

    // The key behind a handle; its access in *access. Null with the error in *error.
    std::shared_ptr<Node> Resolve(HKEY key, REGSAM* access, LONG* error) const;
    HKEY AddHandle(std::shared_ptr<Node> node, REGSAM access);
    // Walks below `from`; null when a part is missing.
    std::shared_ptr<Node> Find(const std::shared_ptr<Node>& from, std::u16string_view path) const;
    // Walks below `from`, creating what is missing.
    std::shared_ptr<Node> FindOrCreate(const std::shared_ptr<Node>& from, std::u16string_view path);
    // The deepest key of the path that exists (`from` itself when none below it does).
    std::shared_ptr<Node> Deepest(const std::shared_ptr<Node>& from,
                                  std::u16string_view path) const;
    bool IsDenied(const Node& node) const;
    std::u16string FoldedPathOf(const Node& node) const;
    // Takes the key out of its parent; its handles then answer ERROR_KEY_DELETED.
    static void Detach(const std::shared_ptr<Node>& node);
    void ReplaceTree(std::shared_ptr<Node> newRoot);

    // The backslash-separated names from the root down to `node`.
    std::u16string PathOf(const Node& node) const;

    // Stores one change in the file as it is on disk now, so that a change
    // made by another process meanwhile stays: under the file's lock the
    // file is read, `edit` changes the key at `path` of what was read (made
    // when missing if `create`, else null when missing) and the file is
    // written. Returns ERROR_SUCCESS when the change is stored, or when
    // nothing is (in memory only, a volatile key); any other code means the
    // change must not be made in memory either (the reason in lastSaveError).
    LONG Store(const std::u16string& path, bool create, bool isVolatile,
               const std::function<LONG(const std::shared_ptr<Node>&)>& edit);
    // Writes `hive` over the file; false with lastSaveError set.
    bool Write(const Node& hive);
    // The tree the file holds; false with the reason in *error.
    static bool Read(const std::filesystem::path& file, std::shared_ptr<Node>* tree,
                     std::string* error);
    bool Load(const std::filesystem::path& file, std::string* error);
    std::filesystem::path File() const { return stateDir / "registry.json"; }
};

}  // namespace luma::registry
