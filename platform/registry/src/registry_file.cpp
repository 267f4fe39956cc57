// The hive's file: registry.json in the state directory. Values keep their
// exact bytes; those with a usual form (a 4-byte REG_DWORD, a terminated
// REG_SZ, a well-formed REG_MULTI_SZ) are written readably, the rest as hex.
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/error.h"
#include "platform/services/atomic_file.h"
#include "platform/services/state_file_lock.h"
#include "platform/services/text.h"
#include "registry_impl.h"

namespace luma::registry {
namespace {

using nlohmann::json;

// Read refuses a file unless both this name and the version match exactly, so raising the version
// makes existing files unreadable until Read learns to accept the old one.
constexpr const char* kFormat = "lumetra-registry";
constexpr int kVersion = 1;

// Both directions share this table: TypeToJson writes these names and TypeFromJson looks them up.
// A renamed entry would make files already holding the old name fail to load.
const std::pair<DWORD, const char*> kTypeNames[] = {
    {REG_NONE, "REG_NONE"},     {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"}, {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

json TypeToJson(DWORD type) {
    for (auto& [code, name] : kTypeNames)
        if (code == type) return name;
    // A type outside the table is written as its number, so 0x1234 becomes 4660 and loads as the
    // same type.
    return type;
}

// Accepts either form that TypeToJson writes. An unknown name fails, which makes the whole load
// fail instead of giving the value a wrong type.
bool TypeFromJson(const json& j, DWORD* type) {
    if (j.is_number_unsigned()) {
        *type = j.get<DWORD>();
        return true;
    }
    if (!j.is_string()) return false;
    for (auto& [code, name] : kTypeNames)
        if (j.get<std::string>() == name) {
            *type = code;
            return true;
        }
    return false;
}

// Joins byte pairs, low byte first, so 41 00 becomes u'A'. An odd last byte is dropped, which is
// why callers check for an even size before they rely on the result.
std::u16string Units(const std::vector<std::uint8_t>& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return units;
}

std::vector<std::uint8_t> Bytes(std::u16string_view units) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t c : units) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// Text that survives the trip through UTF-8 unchanged.
bool RoundTrips(std::u16string_view text) { return ToUtf16(ToUtf8(text)) == text; }

std::vector<std::uint8_t> EncodeString(std::u16string_view text) {
    std::u16string units(text);
    units.push_back(u'\0');
    return Bytes(units);
}

// Each item gets its terminator and one more ends the list: {"one", "two"} gives 9 units, 18
// bytes. An empty list gives the single end terminator, 2 bytes.
std::vector<std::uint8_t> EncodeStrings(const std::vector<std::u16string>& list) {
    std::u16string units;
    for (auto& item : list) {
        units += item;
        units.push_back(u'\0');
    }
    units.push_back(u'\0');
    return Bytes(units);
}

// Stops at the first empty string or at text without a terminator, and ignores what follows:
// "one\0\0two\0\0" yields just "one". The loss is not reported, so ValueToJson encodes the list
// again and compares.
std::vector<std::u16string> DecodeStrings(std::u16string_view units) {
    std::vector<std::u16string> list;
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t end = units.find(u'\0', start);
        if (end == std::u16string_view::npos || end == start) break;
        list.emplace_back(units.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (auto b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

// Takes digits of either case. On a bad digit it returns false with the bytes decoded so far still
// in the output, so the result counts only when it returns true.
bool FromHex(const std::string& hex, std::vector<std::uint8_t>* bytes) {
    if (hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// Picks the readable form only when ValueFromJson would rebuild exactly the same bytes from it.
// Data that fits none of the forms falls through to hex, whatever its type: a REG_DWORD of 2 bytes
// 01 02 is written as "0102".
json ValueToJson(const std::u16string& name, const Value& value) {
    json j;
    j["name"] = ToUtf8(name);
    j["type"] = TypeToJson(value.type);
    const auto& data = value.data;
    if (value.type == REG_DWORD && data.size() == 4) {
        // The bytes are little-endian: B4 00 00 00 gives 180. The top byte is widened to DWORD
        // before the shift because a value of 0x80 or more would not fit a signed int after it.
        j["dword"] = static_cast<DWORD>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                        (static_cast<DWORD>(data[3]) << 24));
        return j;
    }
    if (value.type == REG_QWORD && data.size() == 8) {
        std::uint64_t q = 0;
        // Starts at the last byte, the most significant one, so that each shift makes room for the
        // next lower byte.
        for (int i = 7; i >= 0; --i) q = (q << 8) | data[static_cast<std::size_t>(i)];
        j["qword"] = q;
        return j;
    }
    if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && data.size() >= 2 &&
        data.size() % 2 == 0) {
        std::u16string units = Units(data);
        std::u16string text = units.substr(0, units.size() - 1);
        // The last unit must be the terminator and the only null, and the text must survive UTF-8.
        // A lone surrogate such as 0xD800 fails the last test and goes to hex.
        if (units.back() == u'\0' && text.find(u'\0') == std::u16string::npos && RoundTrips(text)) {
            j["string"] = ToUtf8(text);
            return j;
        }
    }
    if (value.type == REG_MULTI_SZ && data.size() >= 2 && data.size() % 2 == 0) {
        auto list = DecodeStrings(Units(data));
        // Comparing the encoded list with the original bytes catches what DecodeStrings ignored,
        // such as text after an early empty string or a missing end terminator.
        bool ok = EncodeStrings(list) == data;
        for (auto& item : list) ok = ok && RoundTrips(item);
        if (ok) {
            json items = json::array();
            for (auto& item : list) items.push_back(ToUtf8(item));
            j["strings"] = items;
            return j;
        }
    }
    j["hex"] = ToHex(data);
    return j;
}

// Reverses ValueToJson. The data field is chosen by which key is present, not by the type, so a
// REG_DWORD stored as hex keeps its odd length. The outputs may be partly filled when it returns
// false.
bool ValueFromJson(const json& j, std::u16string* name, Value* value) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("type"))
        return false;
    *name = ToUtf16(j["name"].get<std::string>());
    if (!TypeFromJson(j["type"], &value->type)) return false;
    if (j.contains("dword") && j["dword"].is_number_unsigned()) {
        auto d = j["dword"].get<std::uint64_t>();
        // Larger numbers would lose their upper bits in the four byte casts below, so they are
        // refused.
        if (d > 0xFFFFFFFFull) return false;
        value->data = {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d >> 8),
                       static_cast<std::uint8_t>(d >> 16), static_cast<std::uint8_t>(d >> 24)};
    } else if (j.contains("qword") && j["qword"].is_number_unsigned()) {
        auto q = j["qword"].get<std::uint64_t>();
        value->data.clear();
        for (int i = 0; i < 8; ++i) value->data.push_back(static_cast<std::uint8_t>(q >> (8 * i)));
    } else if (j.contains("string") && j["string"].is_string()) {
        value->data = EncodeString(ToUtf16(j["string"].get<std::string>()));
    } else if (j.contains("strings") && j["strings"].is_array()) {
        std::vector<std::u16string> list;
        for (auto& item : j["strings"]) {
            if (!item.is_string()) return false;
            list.push_back(ToUtf16(item.get<std::string>()));
        }
        value->data = EncodeStrings(list);
    } else if (j.contains("hex") && j["hex"].is_string()) {
        if (!FromHex(j["hex"].get<std::string>(), &value->data)) return false;
    } else {
        return false;
    }
    return true;
}

// Works down the tree recursively. The folded names that index the children are not written;
// NodeFromJson computes them again from the names.
json NodeToJson(const Node& node) {
    json j;
    j["name"] = ToUtf8(node.name);
    j["lastWrite"] = node.lastWrite;
    json values = json::array();
    for (auto& [name, value] : node.values) values.push_back(ValueToJson(name, value));
    j["values"] = values;
    json keys = json::array();
    // Skipping a volatile key also skips everything below it, since the recursion never enters it.
    for (auto& [folded, child] : node.children)
        if (!child->isVolatile) keys.push_back(NodeToJson(*child));
    j["keys"] = keys;
    return j;
}

// Fills the node from the object and recurses with depth + 1 for subkeys. The limit of 512 keeps a
// deeply nested file from exhausting the stack. A missing name, time or list is allowed, but one
// bad value or subkey fails the whole tree.
bool NodeFromJson(const json& j, Node* node, int depth) {
    if (depth > 512 || !j.is_object()) return false;
    if (j.contains("name") && j["name"].is_string())
        node->name = ToUtf16(j["name"].get<std::string>());
    if (j.contains("lastWrite") && j["lastWrite"].is_number_unsigned())
        node->lastWrite = j["lastWrite"].get<std::uint64_t>();
    if (j.contains("values")) {
        if (!j["values"].is_array()) return false;
        for (auto& item : j["values"]) {
            std::u16string name;
            Value value;
            if (!ValueFromJson(item, &name, &value)) return false;
            // FindValue ignores case, so of two entries "Port" and "PORT" the later data wins,
            // under the name and position of the first.
            if (Value* existing = node->FindValue(name))
                *existing = std::move(value);
            else
                node->values.emplace_back(std::move(name), std::move(value));
        }
    }
    if (j.contains("keys")) {
        if (!j["keys"].is_array()) return false;
        for (auto& item : j["keys"]) {
            auto child = std::make_shared<Node>();
            // SplitPath never yields an empty part or one with a backslash, so a key with such a
            // name could not be reached by path.
            if (!NodeFromJson(item, child.get(), depth + 1) || child->name.empty() ||
                child->name.find(u'\\') != std::u16string::npos)
                return false;
            // The parent pointer is raw and stays valid because the parent node already exists in
            // its final place and owns the child through its map.
            child->parent = node;
            node->children[FoldName(child->name)] = child;
        }
    }
    return true;
}

}  // namespace

bool Registry::Impl::Write(const Node& hive) {
    json document;
    document["format"] = kFormat;
    document["version"] = kVersion;
    document["root"] = NodeToJson(hive);
    std::string text = document.dump(2) + "\n";

    return WriteFileAtomically(File(), text, lastSaveError);
}

LONG Registry::Impl::Store(const std::u16string& path, bool create, bool isVolatile,
                           const std::function<LONG(const std::shared_ptr<Node>&)>& edit) {
    // With nothing to store this reports success without calling edit, so callers must make the
    // change in memory themselves.
    if (!persistent || isVolatile) return static_cast<LONG>(ERROR_SUCCESS);
    std::error_code ec;
    // The directory must exist before the lock is taken, because the lock belongs to a file inside
    // it. It is made here, at the first change, not when the state directory is set.
    std::filesystem::create_directories(stateDir, ec);
    // Held until the function returns, so the read, the edit and the write form one step towards
    // other processes that use the same lock.
    const luma::StateFileLock lock(File());
    if (!lock.Held()) {
        lastSaveError = lock.Error();
        return static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
    }
    // A file that is gone is an empty hive; one that cannot be read is left
    // as it is, and so is the change.
    auto stored = std::make_shared<Node>();
    // When the check itself fails, the file is treated as present. Read then has to succeed, and
    // an unreachable file is not mistaken for an empty hive and replaced.
    if (std::filesystem::exists(File(), ec) || ec) {
        std::string error;
        if (!Read(File(), &stored, &error)) {
            lastSaveError = error;
            return static_cast<LONG>(ERROR_REGISTRY_CORRUPT);
        }
    }
    // The edit works on the freshly read tree, never on root. With create false it can receive
    // null and must handle that. If it returns an error, the function leaves before Write and the
    // file stays as it was.
    const LONG result = edit(create ? FindOrCreate(stored, path) : Find(stored, path));
    if (result != static_cast<LONG>(ERROR_SUCCESS)) return result;
    return Write(*stored) ? result : static_cast<LONG>(ERROR_REGISTRY_IO_FAILED);
}

// Builds a separate tree and assigns *tree only after all checks have passed, so a failure leaves
// the caller's tree alone.
bool Registry::Impl::Read(const std::filesystem::path& file, std::shared_ptr<Node>* tree,
                          std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot open " + file.string();
        return false;
    }
    // The last argument turns parse exceptions off; broken text comes back as a discarded value,
    // tested next.
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object() ||
        document.value("format", "") != kFormat || !document.contains("root")) {
        *error = file.string() + " is not a registry file";
        return false;
    }
    // A missing version reads as 0 and is refused like a wrong one.
    if (document.value("version", 0) != kVersion) {
        *error = file.string() + " has an unknown version";
        return false;
    }
    auto read = std::make_shared<Node>();
    if (!NodeFromJson(document["root"], read.get(), 0)) {
        *error = file.string() + " is damaged";
        return false;
    }
    // The root is named here whatever the file says, so a stored root name has no effect.
    read->name = u"HKEY_LOCAL_MACHINE";
    *tree = std::move(read);
    return true;
}

// Replaces the tree in memory only after a successful read. Keys of the old tree are then marked
// deleted, so handles opened on them stop working.
bool Registry::Impl::Load(const std::filesystem::path& file, std::string* error) {
    std::shared_ptr<Node> tree;
    if (!Read(file, &tree, error)) return false;
    ReplaceTree(std::move(tree));
    return true;
}

}  // namespace luma::registry
