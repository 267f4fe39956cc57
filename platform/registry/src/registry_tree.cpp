/*
 * Holds the tree operations behind the registry: names are folded for comparison, paths are split
 * and walked node by node, and handles are resolved to nodes. Parents own their children through
 * shared pointers, while children point back with raw ones. A handle also shares ownership of its
 * node, so a removed node can live on; its deleted flag then tells Resolve to refuse it. The
 * functions take no lock themselves and rely on the caller holding Impl::mutex.
 */
#include <algorithm>
#include <chrono>

#include "registry_impl.h"

namespace luma::registry {
namespace {

// Maps one unit to one unit, so folding never changes a name's length. Characters outside the
// ranges below are returned unchanged and therefore compare exactly.
char16_t FoldChar(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which has no capital; subtracting 0x20 would make it equal to the
    // multiplication sign 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);  // Latin-1
    // The capital of this letter lies outside Latin-1, so the fixed offset does not work for it.
    if (c == 0xFF) return 0x178;
    // The final sigma 0x3C2 is left alone, because 0x3A2, where the offset would lead, is not a
    // letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);  // Greek
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);                // Cyrillic
    // These letters sit 0x50 above their capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);  // full-width Latin
    return c;
}

// Marks the whole subtree, because handles may be open on keys far below the one removed.
void MarkDeleted(Node& node) {
    node.deleted = true;
    for (auto& [name, child] : node.children) MarkDeleted(*child);
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = FoldChar(c);
    return folded;
}

// Leading, trailing and doubled backslashes yield no parts: "\A\\B\" gives "A" and "B", and an
// empty path gives none. The parts are views into the path, so its text must outlive them.
std::vector<std::u16string_view> SplitPath(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::uint64_t FileTimeNow() {
    using namespace std::chrono;
    // The Unix epoch expressed in FILETIME units. A clock reading one second after it adds
    // 10000000.
    constexpr std::uint64_t kUnixEpochInFileTime = 116444736000000000ull;
    auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochInFileTime + static_cast<std::uint64_t>(since / 100);
}

// The pointer leads into the values vector and is good only until a value is added or removed.
Value* Node::FindValue(std::u16string_view valueName) {
    std::u16string folded = FoldName(valueName);
    for (auto& [name, value] : values)
        if (FoldName(name) == folded) return &value;
    return nullptr;
}

// Replacing keeps the existing spelling and position of the name; only the data and type change.
void Node::PutValue(std::u16string_view valueName, Value value) {
    if (Value* existing = FindValue(valueName))
        *existing = std::move(value);
    else
        values.emplace_back(std::u16string(valueName), std::move(value));
    Touch();
}

bool Node::RemoveValue(std::u16string_view valueName) {
    const std::u16string folded = FoldName(valueName);
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const auto& entry) { return FoldName(entry.first) == folded; });
    if (it == values.end()) return false;
    values.erase(it);
    Touch();
    return true;
}

std::shared_ptr<Node> Node::FindChild(std::u16string_view childName) const {
    auto it = children.find(FoldName(childName));
    return it == children.end() ? nullptr : it->second;
}

// The predefined root handle is not in the table and gets full access. Other handles must be found
// there. The deleted check comes after both cases, and *access is written only on success; it may
// be null.
std::shared_ptr<Node> Registry::Impl::Resolve(HKEY key, REGSAM* access, LONG* error) const {
    std::shared_ptr<Node> node;
    REGSAM granted = 0;
    if (key == HKEY_LOCAL_MACHINE) {
        node = root;
        granted = KEY_ALL_ACCESS;
    } else {
        auto it = handles.find(reinterpret_cast<ULONG_PTR>(key));
        if (it == handles.end()) {
            *error = static_cast<LONG>(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        node = it->second.node;
        granted = it->second.access;
    }
    if (node->deleted) {
        *error = static_cast<LONG>(ERROR_KEY_DELETED);
        return nullptr;
    }
    if (access) *access = granted;
    return node;
}

HKEY Registry::Impl::AddHandle(std::shared_ptr<Node> node, REGSAM access) {
    // Tokens only go up and are not reused, so a closed handle cannot come to mean a key opened
    // later.
    ULONG_PTR token = nextHandle;
    nextHandle += 8;
    handles.emplace(token, OpenKey{std::move(node), access});
    return reinterpret_cast<HKEY>(token);
}

std::shared_ptr<Node> Registry::Impl::Find(const std::shared_ptr<Node>& from,
                                           std::u16string_view path) const {
    // An empty path has no parts and returns the starting node itself.
    std::shared_ptr<Node> node = from;
    for (auto part : SplitPath(path)) {
        node = node->FindChild(part);
        if (!node) return nullptr;
    }
    return node;
}

std::shared_ptr<Node> Registry::Impl::Deepest(const std::shared_ptr<Node>& from,
                                              std::u16string_view path) const {
    std::shared_ptr<Node> node = from;
    for (auto part : SplitPath(path)) {
        auto child = node->FindChild(part);
        if (!child) break;
        node = std::move(child);
    }
    return node;
}

std::shared_ptr<Node> Registry::Impl::FindOrCreate(const std::shared_ptr<Node>& from,
                                                   std::u16string_view path) {
    std::shared_ptr<Node> node = from;
    for (auto part : SplitPath(path)) {
        auto child = node->FindChild(part);
        if (!child) {
            child = std::make_shared<Node>();
            child->name = std::u16string(part);
            child->parent = node.get();
            // Volatility passes down to new keys, so nothing that has to be stored ends up below a
            // key that NodeToJson skips.
            child->isVolatile = node->isVolatile;
            child->Touch();
            node->children.emplace(FoldName(part), child);
            // The parent's time changes only when a subkey is really added, not when the walk
            // passes through an existing one.
            node->Touch();
        }
        node = std::move(child);
    }
    return node;
}

std::u16string Registry::Impl::FoldedPathOf(const Node& node) const {
    return FoldName(PathOf(node));
}

// A denied path also covers the keys below it. For "A\B\C" the lookups are "A", "A\B" and "A\B\C".
bool Registry::Impl::IsDenied(const Node& node) const {
    if (denied.empty()) return false;
    std::u16string path = FoldedPathOf(node);
    if (denied.count(u"")) return true;
    for (std::size_t at = 0; at <= path.size(); ++at) {
        // Cutting only at separators and at the end keeps a denied "PORT" from matching "PORTS".
        if (at == path.size() || path[at] == u'\\') {
            if (denied.count(path.substr(0, at))) return true;
        }
    }
    return false;
}

// The caller must hold its own reference to the node: erasing it from the parent's map may drop
// the last other one while the node is still used below.
void Registry::Impl::Detach(const std::shared_ptr<Node>& node) {
    if (node->parent) {
        node->parent->children.erase(FoldName(node->name));
        node->parent->Touch();
    }
    node->parent = nullptr;
    MarkDeleted(*node);
}

void Registry::Impl::ReplaceTree(std::shared_ptr<Node> newRoot) {
    // The old tree is marked before it is let go, since handles may keep some of its nodes alive.
    MarkDeleted(*root);
    root = std::move(newRoot);
    root->name = u"HKEY_LOCAL_MACHINE";
}

std::u16string Registry::Impl::PathOf(const Node& node) const {
    std::vector<const Node*> chain;
    // The walk stops at the current root and leaves its name out, so the root itself gives an
    // empty path. A node from another tree, such as one read by Store, would run up to its null
    // parent and include that root's name.
    for (const Node* at = &node; at && at != root.get(); at = at->parent) chain.push_back(at);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += u'\\';
        path += (*it)->name;
    }
    return path;
}

}  // namespace luma::registry
