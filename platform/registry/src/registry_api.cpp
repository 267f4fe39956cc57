#include <algorithm>
#include <cstring>

#include "platform/services/text.h"
#include "registry_impl.h"

namespace luma::registry {
namespace {

constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr DWORD kErrorChildMustBeVolatile = 1021;

// The checks below test only specific rights, so each generic bit is expanded here and then
// dropped by the 24-bit mask. For example, 0x80000000 becomes KEY_READ (0x20019), which contains
// KEY_QUERY_VALUE (0x0001) and KEY_ENUMERATE_SUB_KEYS (0x0008).
REGSAM MapAccess(REGSAM access) {
    REGSAM mapped = access & 0x00FFFFFFu;
    if (access & kGenericRead) mapped |= KEY_READ;
    if (access & kGenericWrite) mapped |= KEY_WRITE;
    if (access & kGenericExecute) mapped |= KEY_EXECUTE;
    if (access & (kGenericAll | kMaximumAllowed)) mapped |= KEY_ALL_ACCESS;
    return mapped;
}

constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }

// Null becomes an empty view: as a subkey it means the key itself, as a value name the default
// value. Building a view directly from a null pointer would be undefined.
std::u16string_view ViewOf(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

Registry::Impl& State() { return Registry::Instance().impl(); }

// A path below a key: empty (the key itself), or names of at most 255
// characters joined by single backslashes. An empty part would otherwise be
// skipped and the path would name some other key than the caller wrote.
bool WellFormedPath(std::u16string_view path) {
    if (path.empty()) return true;
    std::size_t start = 0;
    for (;;) {
        // Without a further backslash find gives npos, which min turns into the end of the path.
        // For "A\" the first part ends at 1, then start and end are both 2, so the trailing
        // backslash is refused as an empty part.
        const std::size_t end = std::min(path.find(u'\\', start), path.size());
        if (end == start || end - start > kMaxKeyNameLength) return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

// The caller must have checked that the buffer holds name.size() + 1 characters; nothing is
// checked here.
void CopyName(std::u16string_view name, LPWSTR out) {
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = u'\0';
}

void FillFileTime(std::uint64_t time, PFILETIME out) {
    if (!out) return;
    out->dwLowDateTime = static_cast<DWORD>(time);
    out->dwHighDateTime = static_cast<DWORD>(time >> 32);
}

// Copies a value's type and bytes out as RegQueryValueExW and RegEnumValueW do.
LONG CopyValue(const Value& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    // Data without a size is refused because the buffer's length would be unknown. A null data
    // with a size is a plain size query and succeeds.
    if (data && !dataSize) return Code(ERROR_INVALID_PARAMETER);
    // Set before the size test, so a caller that gets ERROR_MORE_DATA still learns the type.
    if (type) *type = value.type;
    if (!dataSize) return Code(ERROR_SUCCESS);
    const auto size = static_cast<DWORD>(value.data.size());
    if (data) {
        // A 10-byte value and a 4-byte buffer give *dataSize = 10 and ERROR_MORE_DATA, with no
        // partial copy, so the caller can allocate and ask again.
        if (*dataSize < size) {
            *dataSize = size;
            return Code(ERROR_MORE_DATA);
        }
        // An empty vector may return a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (size) std::memcpy(data, value.data.data(), size);
    }
    *dataSize = size;
    return Code(ERROR_SUCCESS);
}

}  // namespace
}  // namespace luma::registry

using luma::registry::Code;
using luma::registry::Node;
using luma::registry::ViewOf;

LUMA_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD options, REGSAM access,
                              LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    if (!result) return Code(ERROR_INVALID_PARAMETER);
    LONG error = 0;
    REGSAM granted = 0;
    auto from = impl.Resolve(key, &granted, &error);
    if (!from) return error;
    auto path = ViewOf(subKey);
    if (!luma::registry::WellFormedPath(path)) return Code(ERROR_INVALID_PARAMETER);
    auto existing = impl.Find(from, path);
    if (existing) {
        *result = impl.AddHandle(existing, luma::registry::MapAccess(access));
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        return Code(ERROR_SUCCESS);
    }
    // The new keys are created below the deepest one that exists.
    std::shared_ptr<Node> parent = impl.Deepest(from, path);
    if (!(granted & KEY_CREATE_SUB_KEY)) return Code(ERROR_ACCESS_DENIED);
    if (impl.IsDenied(*parent)) return Code(ERROR_ACCESS_DENIED);
    const bool makeVolatile = (options & REG_OPTION_VOLATILE) != 0;
    if (parent->isVolatile && !makeVolatile) return Code(luma::registry::kErrorChildMustBeVolatile);
    const LONG stored = impl.Store(impl.PathOf(*from) + u"\\" + std::u16string(path), true,
                                   makeVolatile, [](const auto&) { return Code(ERROR_SUCCESS); });
    if (stored != Code(ERROR_SUCCESS)) return stored;
    auto created = impl.FindOrCreate(from, path);
    // Only the keys made now take the volatile option.
    if (makeVolatile) {
        for (Node* at = created.get(); at && at != parent.get(); at = at->parent)
            at->isVolatile = true;
    }
    *result = impl.AddHandle(created, luma::registry::MapAccess(access));
    if (disposition) *disposition = REG_CREATED_NEW_KEY;
    return Code(ERROR_SUCCESS);
}

// The access asked for is not judged here. It goes to AddHandle, and later calls test the rights
// that Resolve reports for the handle.
LUMA_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    if (!result) return Code(ERROR_INVALID_PARAMETER);
    LONG error = 0;
    auto from = impl.Resolve(key, nullptr, &error);
    if (!from) return error;
    if (!luma::registry::WellFormedPath(ViewOf(subKey))) return Code(ERROR_INVALID_PARAMETER);
    auto node = impl.Find(from, ViewOf(subKey));
    if (!node) return Code(ERROR_FILE_NOT_FOUND);
    *result = impl.AddHandle(node, luma::registry::MapAccess(access));
    return Code(ERROR_SUCCESS);
}

LUMA_API LONG RegCloseKey(HKEY key) {
    // The predefined key is a constant rather than an entry in the handle table, so closing it
    // succeeds without a lookup and it stays usable.
    if (key == HKEY_LOCAL_MACHINE) return Code(ERROR_SUCCESS);
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    // erase returns the number of entries removed, so closing the same handle a second time gives
    // ERROR_INVALID_HANDLE.
    return impl.handles.erase(reinterpret_cast<ULONG_PTR>(key)) ? Code(ERROR_SUCCESS)
                                                                : Code(ERROR_INVALID_HANDLE);
}

LUMA_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                               LPDWORD dataSize) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    LONG error = 0;
    REGSAM granted = 0;
    auto node = impl.Resolve(key, &granted, &error);
    if (!node) return error;
    if (!(granted & KEY_QUERY_VALUE)) return Code(ERROR_ACCESS_DENIED);
    const auto* value = node->FindValue(ViewOf(valueName));
    if (!value) return Code(ERROR_FILE_NOT_FOUND);
    // The value is still owned by the node, so it is copied out before the lock is released and
    // another thread can change it.
    return luma::registry::CopyValue(*value, type, data, dataSize);
}

LUMA_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                             DWORD dataSize) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    LONG error = 0;
    REGSAM granted = 0;
    auto node = impl.Resolve(key, &granted, &error);
    if (!node) return error;
    if (!(granted & KEY_SET_VALUE) || impl.IsDenied(*node)) return Code(ERROR_ACCESS_DENIED);
    if (!data && dataSize) return Code(ERROR_NOACCESS);
    luma::registry::Value value;
    value.type = type;
    if (dataSize) value.data.assign(data, data + dataSize);
    auto name = ViewOf(valueName);
    const LONG stored =
        impl.Store(impl.PathOf(*node), true, node->isVolatile, [&](const auto& storedKey) {
            storedKey->PutValue(name, value);
            return Code(ERROR_SUCCESS);
        });
    if (stored != Code(ERROR_SUCCESS)) return stored;
    node->PutValue(name, std::move(value));
    return Code(ERROR_SUCCESS);
}

LUMA_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    LONG error = 0;
    REGSAM granted = 0;
    auto node = impl.Resolve(key, &granted, &error);
    if (!node) return error;
    if (!(granted & KEY_SET_VALUE) || impl.IsDenied(*node)) return Code(ERROR_ACCESS_DENIED);
    auto name = ViewOf(valueName);
    if (!node->FindValue(name)) return Code(ERROR_FILE_NOT_FOUND);
    const LONG stored =
        impl.Store(impl.PathOf(*node), false, node->isVolatile, [&](const auto& storedKey) {
            if (storedKey) storedKey->RemoveValue(name);
            return Code(ERROR_SUCCESS);
        });
    if (stored != Code(ERROR_SUCCESS)) return stored;
    node->RemoveValue(name);
    return Code(ERROR_SUCCESS);
}

LUMA_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    // A key is deleted through its parent and its own name, never through itself.
    if (!subKey || !*subKey || !luma::registry::WellFormedPath(subKey))
        return Code(ERROR_INVALID_PARAMETER);
    LONG error = 0;
    auto from = impl.Resolve(key, nullptr, &error);
    if (!from) return error;
    auto node = impl.Find(from, ViewOf(subKey));
    if (!node) return Code(ERROR_FILE_NOT_FOUND);
    if (node == impl.root || !node->children.empty() || impl.IsDenied(*node))
        return Code(ERROR_ACCESS_DENIED);
    // Subkeys that another process gave the key meanwhile keep it as well.
    const LONG stored =
        impl.Store(impl.PathOf(*node), false, node->isVolatile, [](const auto& storedKey) {
            if (!storedKey) return Code(ERROR_SUCCESS);
            if (!storedKey->children.empty()) return Code(ERROR_ACCESS_DENIED);
            luma::registry::Registry::Impl::Detach(storedKey);
            return Code(ERROR_SUCCESS);
        });
    if (stored != Code(ERROR_SUCCESS)) return stored;
    impl.Detach(node);
    return Code(ERROR_SUCCESS);
}

LUMA_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD,
                            LPWSTR keyClass, LPDWORD classSize, PFILETIME lastWriteTime) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    LONG error = 0;
    REGSAM granted = 0;
    auto node = impl.Resolve(key, &granted, &error);
    if (!node) return error;
    if (!(granted & KEY_ENUMERATE_SUB_KEYS)) return Code(ERROR_ACCESS_DENIED);
    if (!name || !nameSize) return Code(ERROR_INVALID_PARAMETER);
    // An index is a position in the current order, not a lasting identity. Creating or deleting a
    // subkey between calls can shift which child it names.
    if (index >= node->children.size()) return Code(ERROR_NO_MORE_ITEMS);
    const Node& child = *std::next(node->children.begin(), index)->second;
    // A 3-character name needs *nameSize of at least 4, and 3 is returned. When it does not fit,
    // *nameSize is left alone; RegQueryInfoKeyW gives the longest length, to which the caller adds
    // 1.
    if (child.name.size() + 1 > *nameSize) return Code(ERROR_MORE_DATA);
    luma::registry::CopyName(child.name, name);
    *nameSize = static_cast<DWORD>(child.name.size());
    // Classes are not kept, so the class comes back as empty text when there is room for its
    // terminator.
    if (keyClass && classSize && *classSize > 0) keyClass[0] = u'\0';
    if (classSize) *classSize = 0;
    luma::registry::FillFileTime(child.lastWrite, lastWriteTime);
    return Code(ERROR_SUCCESS);
}

LUMA_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD,
                            LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    LONG error = 0;
    REGSAM granted = 0;
    auto node = impl.Resolve(key, &granted, &error);
    if (!node) return error;
    if (!(granted & KEY_QUERY_VALUE)) return Code(ERROR_ACCESS_DENIED);
    if (!valueName || !valueNameSize) return Code(ERROR_INVALID_PARAMETER);
    if (index >= node->values.size()) return Code(ERROR_NO_MORE_ITEMS);
    const auto& [entryName, value] = node->values[index];
    if (entryName.size() + 1 > *valueNameSize) return Code(ERROR_MORE_DATA);
    // The data goes first: if it does not fit, the name buffer and its size are still untouched,
    // and the caller can repeat the same index with a larger data buffer.
    LONG copied = luma::registry::CopyValue(value, type, data, dataSize);
    if (copied != Code(ERROR_SUCCESS)) return copied;
    luma::registry::CopyName(entryName, valueName);
    *valueNameSize = static_cast<DWORD>(entryName.size());
    return copied;
}

LUMA_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD,
                               LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                               LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                               LPDWORD securityDescriptor, PFILETIME lastWriteTime) {
    auto& impl = luma::registry::State();
    std::lock_guard lock(impl.mutex);
    LONG error = 0;
    REGSAM granted = 0;
    auto node = impl.Resolve(key, &granted, &error);
    if (!node) return error;
    if (!(granted & KEY_QUERY_VALUE)) return Code(ERROR_ACCESS_DENIED);
    if (keyClass && classSize && *classSize > 0) keyClass[0] = u'\0';
    if (classSize) *classSize = 0;
    // The maxima start at zero, which is what a key without subkeys or values reports.
    std::size_t longestKey = 0, longestName = 0, largestData = 0;
    for (const auto& [folded, child] : node->children)
        longestKey = std::max(longestKey, child->name.size());
    for (const auto& [name, value] : node->values) {
        longestName = std::max(longestName, name.size());
        largestData = std::max(largestData, value.data.size());
    }
    // Volatile subkeys are counted too, since RegEnumKeyExW also lists them.
    if (subKeys) *subKeys = static_cast<DWORD>(node->children.size());
    if (maxSubKeyLength) *maxSubKeyLength = static_cast<DWORD>(longestKey);
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(node->values.size());
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(longestName);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(largestData);
    if (securityDescriptor) *securityDescriptor = 0;
    luma::registry::FillFileTime(node->lastWrite, lastWriteTime);
    return Code(ERROR_SUCCESS);
}
