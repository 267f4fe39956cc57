// The version functions over the resource table of a library file (opened as
// a data file: nothing of it runs).
#include <cstring>
#include <string>
#include <vector>

#include "module_file.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "platform/services/text.h"
#include "platform/version.h"
#include "wire/bytes.h"

namespace luma::version {
namespace {

// The version resource of the named file, or empty with the last error set.
std::vector<unsigned char> ReadVersionResource(LPCWSTR fileName) {
    // A null or empty name is refused here, so the file search gets a name with at least one
    // character.
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    unsigned long error = 0;
    const auto file = FindModuleFile(fileName, error);
    if (!file) {
        SetLastError(static_cast<DWORD>(error));
        return {};
    }
    const std::u16string path = luma::ToUtf16(file->string());
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // The last error of the failed load is left as it is for the caller.
    if (!module) return {};
    std::vector<unsigned char> data;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION)) {
        const DWORD size = SizeofResource(module, found);
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
        // Six bytes are the three header words of a block; a smaller resource leaves the vector
        // empty and is reported as having no version information.
        if (bytes && size >= 6) data.assign(bytes, bytes + size);
    }
    // The resource bytes belong to the loaded module, so they are copied into the vector before
    // the module is released.
    FreeLibrary(module);
    if (data.empty()) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return data;
}

// Rounds an offset up to a multiple of four: 38 becomes 40, and 40 stays 40. Offsets count from
// the start of the whole information, not from the block.
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// One block of the tree: [start, start + length) of the whole information.
struct Block {
    // All positions are offsets from the base of the information, so a Block owns no data and is
    // usable only with the base it was read from.
    std::size_t start, length;
    // The value length counts characters when the type is 1 (text) and bytes otherwise.
    WORD valueLength, type;
    std::u16string key;
    std::size_t valueAt, childrenAt;
};

// Parses the header, key and value bounds of the block at start. It returns false as soon as
// something would pass the limit; out may then be partly filled, so callers use it only after
// true.
bool ReadBlock(const unsigned char* base, std::size_t start, std::size_t limit, Block& out) {
    if (start + 6 > limit) return false;
    out.start = start;
    out.length = luma::wire::ReadLe16(base + start);
    out.valueLength = luma::wire::ReadLe16(base + start + 2);
    out.type = luma::wire::ReadLe16(base + start + 4);
    // The minimum of six also keeps the sibling walk in VerQueryValueW moving forward, since a
    // length of 0 would return to the same child forever.
    if (out.length < 6 || start + out.length > limit) return false;
    const std::size_t end = start + out.length;
    std::size_t at = start + 6;
    out.key.clear();
    while (true) {
        // The bound is tested before each unit, so a key without a terminator ends at the block's
        // end.
        if (at + 2 > end) return false;
        const WORD unit = luma::wire::ReadLe16(base + at);
        at += 2;
        if (!unit) break;
        out.key.push_back(static_cast<char16_t>(unit));
    }
    out.valueAt = Align4(at);
    const std::size_t valueBytes =
        out.type == 1 ? std::size_t{out.valueLength} * 2 : out.valueLength;
    // Testing valueAt first keeps the unsigned subtraction from wrapping.
    if (out.valueAt > end || valueBytes > end - out.valueAt) return false;
    // Rounding can put this past the block's end when there are no children; the walk's loop
    // condition then stops at once.
    out.childrenAt = Align4(out.valueAt + valueBytes);
    return true;
}

}  // namespace
}  // namespace luma::version

using namespace luma::version;

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    if (handle) *handle = 0;
    const std::vector<unsigned char> data = ReadVersionResource(fileName);
    if (data.empty()) return 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(data.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD /*handle*/, DWORD size, LPVOID data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<unsigned char> info = ReadVersionResource(fileName);
    if (info.empty()) return FALSE;
    if (size < info.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, info.data(), info.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    // The outputs are cleared before any check, so every failure leaves those that were given as
    // null and 0.
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!block || !subBlock || !buffer || !length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* base = static_cast<const unsigned char*>(block);
    Block current;
    // The first word of the block is its total length and serves as the limit, so the caller's
    // memory must hold at least that many bytes.
    if (!ReadBlock(base, 0, luma::wire::ReadLe16(base), current)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    // Walk the path one key at a time; empty parts (leading or doubled backslashes) are skipped.
    const std::u16string path(subBlock);
    std::size_t at = 0;
    // For a lone backslash both parts are empty, so the loop ends with current still at the root,
    // whose value is the fixed part.
    while (at <= path.size()) {
        std::size_t next = path.find(u'\\', at);
        if (next == std::u16string::npos) next = path.size();
        const std::u16string key = path.substr(at, next - at);
        at = next + 1;
        if (key.empty()) continue;
        const std::size_t end = current.start + current.length;
        bool found = false;
        for (std::size_t child = current.childrenAt; child + 6 <= end;) {
            Block candidate;
            if (!ReadBlock(base, child, end, candidate)) break;
            if (luma::EqualsIgnoreCase(candidate.key, key)) {
                current = candidate;
                found = true;
                break;
            }
            // Siblings start on 4-byte boundaries, while a block's length need not be a multiple
            // of four.
            child = Align4(child + candidate.length);
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
    }
    // A block that only groups others, or whose text is empty, has no value to hand out and counts
    // as not found.
    if (current.valueLength == 0) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<unsigned char*>(base + current.valueAt);
    *length = current.valueLength;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
