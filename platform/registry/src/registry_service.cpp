/*
 * Gives the program one process-wide registry and reads or changes its tree by path while holding
 * Impl::mutex. A change goes to Store first and to the tree in memory only if that succeeds, so a
 * refused change alters neither. Reads answer from memory alone, so what another process stored
 * becomes visible here only when the file is loaded again. The typed setters and getters convert
 * bytes and leave the locking to SetValue and GetValue, because the mutex is not recursive.
 */
#include <system_error>

#include "platform/error.h"
#include "platform/services/atomic_file.h"
#include "platform/services/text.h"
#include "registry_impl.h"

namespace luma::registry {

Registry& Registry::Instance() {
    static Registry* registry = new Registry;  // used by threads that may outlive main
    return *registry;
}

Registry::Registry() : impl_(std::make_unique<Impl>()) {}

// Switches the registry to the hive in the directory and drops the tree in memory, even when no
// file exists there yet. An empty path is different: it keeps the current tree and just stops
// storing changes.
bool Registry::SetStateDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(impl_->mutex);
    impl_->stateDir = dir;
    // Stays off until loading has succeeded, so each early return leaves a registry that works in
    // memory only.
    impl_->persistent = false;
    impl_->lastSaveError.clear();
    if (dir.empty()) return true;
    auto file = dir / "registry.json";
    luma::SweepDeadTemporaries(file);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string error;
        if (!impl_->Load(file, &error)) {
            // Never overwrite a hive we could not read: the person may want it back.
            impl_->ReplaceTree(std::make_shared<Node>());
            // With the directory cleared, StateFile returns an empty path and later changes stay
            // in memory.
            impl_->stateDir.clear();
            impl_->lastSaveError = error;
            return false;
        }
    } else {
        impl_->ReplaceTree(std::make_shared<Node>());
    }
    impl_->persistent = true;
    return true;
}

std::filesystem::path Registry::StateDirectory() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stateDir;
}

std::filesystem::path Registry::StateFile() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stateDir.empty() ? std::filesystem::path() : impl_->stateDir / "registry.json";
}

std::string Registry::LastSaveError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastSaveError;
}

bool Registry::KeyExists(std::u16string_view path) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->Find(impl_->root, path) != nullptr;
}

std::optional<Value> Registry::GetValue(std::u16string_view path, std::u16string_view name) const {
    std::lock_guard lock(impl_->mutex);
    auto node = impl_->Find(impl_->root, path);
    if (!node) return std::nullopt;
    const Value* value = node->FindValue(name);
    if (!value) return std::nullopt;
    return *value;
}

// Only a REG_DWORD of exactly 4 bytes counts; a shorter or longer one gives nullopt, as a missing
// value does.
std::optional<DWORD> Registry::GetDword(std::u16string_view path, std::u16string_view name) const {
    auto value = GetValue(path, name);
    if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
    const auto& d = value->data;
    return static_cast<DWORD>(d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<DWORD>(d[3]) << 24));
}

// Reads up to the first null or the end of the data, so unterminated text is returned whole and an
// odd last byte is ignored. Empty data gives an empty string, not nullopt.
std::optional<std::u16string> Registry::GetString(std::u16string_view path,
                                                  std::u16string_view name) const {
    auto value = GetValue(path, name);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
        auto c = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

bool Registry::SetValue(std::u16string_view path, std::u16string_view name, const Value& value) {
    std::lock_guard lock(impl_->mutex);
    // Missing keys take over the volatile flag of the deepest existing one, so this tells what the
    // target will be before it is created. With volatile "A", setting a value in "A\B\C" stores
    // nothing in the file.
    const bool isVolatile = impl_->Deepest(impl_->root, path)->isVolatile;
    if (impl_->Store(std::u16string(path), true, isVolatile, [&](const auto& storedKey) {
            storedKey->PutValue(name, value);
            return static_cast<LONG>(ERROR_SUCCESS);
        }) != static_cast<LONG>(ERROR_SUCCESS))
        return false;
    // Reached only after Store succeeded. The same edit is repeated on the tree in memory, which
    // is separate from the one Store read and wrote.
    impl_->FindOrCreate(impl_->root, path)->PutValue(name, value);
    return true;
}

bool Registry::SetDword(std::u16string_view path, std::u16string_view name, DWORD value) {
    return SetValue(
        path, name,
        Value{REG_DWORD,
              {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}});
}

bool Registry::SetString(std::u16string_view path, std::u16string_view name,
                         std::u16string_view text) {
    Value value{REG_SZ, {}};
    for (char16_t c : text) {
        value.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // Two zero bytes form the UTF-16 terminator; with it the value can be written to the file as
    // readable text.
    value.data.push_back(0);
    value.data.push_back(0);
    return SetValue(path, name, value);
}

// Removes a key with everything below it. The root and a missing key give false.
bool Registry::DeleteTree(std::u16string_view path) {
    std::lock_guard lock(impl_->mutex);
    auto node = impl_->Find(impl_->root, path);
    if (!node || node == impl_->root) return false;
    // Passes create as false so that a key already gone from the file is not made again. In that
    // case storedKey is null and the deletion still counts as stored.
    if (impl_->Store(impl_->PathOf(*node), false, node->isVolatile, [](const auto& storedKey) {
            if (storedKey) Impl::Detach(storedKey);
            return static_cast<LONG>(ERROR_SUCCESS);
        }) != static_cast<LONG>(ERROR_SUCCESS))
        return false;
    Impl::Detach(node);
    return true;
}

std::vector<std::u16string> Registry::SubKeys(std::u16string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::u16string> names;
    if (auto node = impl_->Find(impl_->root, path))
        for (const auto& [folded, child] : node->children) names.push_back(child->name);
    return names;
}

std::vector<std::u16string> Registry::ValueNames(std::u16string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::u16string> names;
    if (auto node = impl_->Find(impl_->root, path))
        for (const auto& [name, value] : node->values) names.push_back(name);
    return names;
}

// Builds the same form as FoldedPathOf, so that IsDenied can compare them directly: "\ports\p1\"
// becomes "PORTS\P1". An empty path is kept as an empty entry, which denies the whole tree.
void Registry::SetAccessDenied(std::u16string_view path, bool denied) {
    std::lock_guard lock(impl_->mutex);
    std::u16string folded;
    for (auto part : SplitPath(path)) {
        if (!folded.empty()) folded += u'\\';
        folded += FoldName(part);
    }
    if (denied)
        impl_->denied.insert(folded);
    else
        impl_->denied.erase(folded);
}

// Returns to an empty registry in memory and leaves the file on disk alone. Open handles stay in
// the table, but their keys are marked deleted, so using them gives ERROR_KEY_DELETED.
void Registry::Reset() {
    std::lock_guard lock(impl_->mutex);
    impl_->ReplaceTree(std::make_shared<Node>());
    impl_->stateDir.clear();
    impl_->persistent = false;
    impl_->lastSaveError.clear();
    impl_->denied.clear();
}

}  // namespace luma::registry
