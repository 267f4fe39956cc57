/*
 * Builds version information as a tree of blocks and then flattens it into bytes. CompileVersion
 * collects the key and value pairs in script order, and VersionBlock hangs them under a string
 * table beside a translation entry, with the numeric versions in the root's value. Emit writes the
 * finished tree depth first, since a block's length is known only after its children are written.
 */
#include "version_block.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace lumarc {
namespace {

void Align4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

void PutText(std::vector<std::uint8_t>& out, const std::u16string& text) {
    for (char16_t u : text) PutLe(out, u, 2);
    PutLe(out, 0, 2);
}

// A block: header, key, value, children; its start is 4-aligned within the
// resource because the resource itself starts aligned.
struct Block {
    std::u16string key;
    std::uint16_t type;         // 0 binary, 1 text
    std::uint16_t valueLength;  // bytes (binary) or characters (text)
    std::vector<std::uint8_t> value;
    std::vector<Block> children;
};

// The length is written as 0 and patched at the end, so it covers the children and the padding
// between them, but not the padding before the block itself. The Translation block takes 6 header
// bytes and 24 for its key, is padded to 32, and with its 4-byte value has length 36.
void Emit(std::vector<std::uint8_t>& out, const Block& block) {
    Align4(out);
    const std::size_t start = out.size();
    PutLe(out, 0, 2);
    PutLe(out, block.valueLength, 2);
    PutLe(out, block.type, 2);
    PutText(out, block.key);
    Align4(out);
    out.insert(out.end(), block.value.begin(), block.value.end());
    for (const Block& child : block.children) Emit(out, child);
    const std::size_t length = out.size() - start;
    if (length > 0xFFFF) throw std::runtime_error("version information too long");
    out[start] = static_cast<std::uint8_t>(length);
    out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

// "a.b.c.d" as the two 32-bit halves of the fixed part; missing parts are 0.
std::pair<std::uint32_t, std::uint32_t> VersionNumbers(const std::u16string& text) {
    std::array<std::uint32_t, 4> parts{};
    std::size_t part = 0;
    for (char16_t c : text) {
        if (c == u'.' || c == u',') {
            if (++part == parts.size()) break;
        } else if (c >= u'0' && c <= u'9') {
            // Clamping after each digit keeps a part within its 16 bits and the product from
            // overflowing; 70000 becomes 65535.
            parts[part] = std::min<std::uint32_t>(parts[part] * 10 + (c - u'0'), 0xFFFF);
        } else if (c != u' ') {
            break;
        }
    }
    return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

}  // namespace

std::vector<std::uint8_t> VersionBlock(
    const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
    std::pair<std::uint32_t, std::uint32_t> file{}, product{};
    Block table{u"", 1, 0, {}, {}};
    char code[9];
    std::snprintf(code, sizeof code, "%04X%04X", kVersionLanguage, kVersionCodePage);
    table.key.assign(code, code + 8);
    for (const auto& [key, value] : strings) {
        if (key == u"FileVersion") file = VersionNumbers(value);
        if (key == u"ProductVersion") product = VersionNumbers(value);
        // The length counts UTF-16 units with the terminator, so "1.0" has 4. A value too long for
        // this cast also exceeds Emit's byte limit, which rejects it.
        Block s{key, 1, static_cast<std::uint16_t>(value.size() + 1), {}, {}};
        PutText(s.value, value);
        table.children.push_back(std::move(s));
    }
    // 52 is the size of the 13 four-byte fields below; the two must change together.
    Block fixed{u"VS_VERSION_INFO", 0, 52, {}, {}};
    for (std::uint32_t v :
         {0xFEEF04BDu, 0x00010000u, file.first, file.second, product.first, product.second,
          0x3Fu /* flags mask */, 0u /* flags */, 0x00040004u /* VOS_NT_WINDOWS32 */,
          2u /* VFT_DLL */, 0u /* subtype */, 0u, 0u /* date */})
        PutLe(fixed.value, v, 4);
    Block stringInfo{u"StringFileInfo", 1, 0, {}, {std::move(table)}};
    Block translation{u"Translation", 0, 4, {}, {}};
    // The same language and code page form the table's key above, so a reader can find the table
    // from this pair.
    PutLe(translation.value, kVersionLanguage, 2);
    PutLe(translation.value, kVersionCodePage, 2);
    Block varInfo{u"VarFileInfo", 1, 0, {}, {std::move(translation)}};
    fixed.children.push_back(std::move(stringInfo));
    fixed.children.push_back(std::move(varInfo));
    std::vector<std::uint8_t> out;
    Emit(out, fixed);
    return out;
}

std::vector<std::uint8_t> CompileVersion(Lexer& lex) {
    Expect(lex, Token::Open);
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    while (true) {
        Token k = lex.Next();
        if (k.kind == Token::Close) break;
        if (k.kind != Token::String) Fail(lex.File(), k.line, "expected \"key\" \"value\"");
        Token v = Expect(lex, Token::String);
        strings.emplace_back(Utf8ToUtf16(k.text, lex.File(), k.line),
                             Utf8ToUtf16(v.text, lex.File(), v.line));
    }
    try {
        return VersionBlock(strings);
    } catch (const std::exception& e) {
        Fail(lex.File(), 0, e.what());
    }
}

}  // namespace lumarc
