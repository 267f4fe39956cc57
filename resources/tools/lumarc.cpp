// lumarc: the project's resource compiler.
//
// Reads one resource script (.lrc) and writes a C++ source file holding the
// compiled resource table (layout in platform/resource_blob.h) in the section
// ".luma_rsrc", so that the platform finds it both in a loaded library and in
// the library's file.
//
// Script syntax (tokens: numbers, "strings", names, braces; # starts a comment):
//
//   language en|ja|neutral        resources below carry this language (default neutral)
//   string ID "text"              one string; tables are built in blocks of 16
//   words TYPE ID { n n ... }     16-bit little-endian words
//   dwords TYPE ID { n n ... }    32-bit little-endian words
//   bytes TYPE ID { n n ... }     bytes
//   include "name"                the statements of another script, at this place
//   file TYPE ID "name"           the bytes of a file (beside the script, else in --include
//   folders) utf16 TYPE ID "text"          the text as UTF-16 units, zero-terminated version {
//   "Key" "Value" ... } version information (type 16, id 1) in the
//                                 VS_VERSIONINFO layout (version_block.h)
//   ids NAME ID { Name ID ... }   names of a dialog and its controls (control_ids.h),
//                                 given before the templates that use them
//   dialog ID ... { controls }    a dialog template (type 5), DLGTEMPLATE layout
//   (dialog_template.h) icon ID { palette rows }      a 32 x 32 icon (type 3), drawn as text
//   (pixmap.h) bitmap ID { palette rows }    a bitmap (type 2), drawn as text (pixmap.h)
//
// With --ids-header FILE (and --ids-namespace NS) it also writes the names as a
// C++ header, with --ids-json FILE as JSON.
// Strings are UTF-8 in the script and UTF-16 in the table; escapes: \" \\ \n \t \r \0 \xHH \uXXXX.
// Numbers may be negative or hexadecimal (0x...).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "control_ids.h"
#include "dialog_template.h"
#include "lrc_lexer.h"
#include "pixmap.h"
#include "platform/resource_blob.h"
#include "version_block.h"

namespace {

using namespace lumarc;
namespace fs = std::filesystem;

// Icons as this system stores them: one 32 x 32 bitmap per id (pixmap.h).
constexpr std::uint32_t kTypeIcon = 3;
namespace rsrc = luma::rsrc;

struct Resource {
    std::uint32_t type;
    std::uint32_t id;
    std::uint32_t language;
    std::vector<std::uint8_t> data;
};

class Compiler {
  public:
    Compiler(fs::path script, std::vector<fs::path> includes)
        : script_(std::move(script)), includes_(std::move(includes)) {}

    void Run() {
        RunScript(script_, 0);
        BuildStringBlocks();
    }

    std::vector<std::uint8_t> Table() const {
        std::vector<Resource> sorted = resources_;
        std::sort(sorted.begin(), sorted.end(), [](const Resource& a, const Resource& b) {
            return std::tie(a.type, a.id, a.language) < std::tie(b.type, b.id, b.language);
        });
        std::vector<std::uint8_t> out;
        // Byte by byte: gcc 12 at -O3 misreads a range insert into the empty vector as an overflow.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(rsrc::kMagic[i]));
        PutLe(out, rsrc::kVersion, 4);
        PutLe(out, 0, 4);  // total size, patched below
        PutLe(out, sorted.size(), 4);
        std::uint32_t offset =
            rsrc::kHeaderSize + rsrc::kEntrySize * static_cast<std::uint32_t>(sorted.size());
        for (const Resource& r : sorted) {
            offset = (offset + 3) & ~3u;
            PutLe(out, r.type, 4);
            PutLe(out, r.id, 4);
            PutLe(out, r.language, 4);
            PutLe(out, offset, 4);
            PutLe(out, r.data.size(), 4);
            offset += static_cast<std::uint32_t>(r.data.size());
        }
        for (const Resource& r : sorted) {
            while (out.size() % 4) out.push_back(0);
            out.insert(out.end(), r.data.begin(), r.data.end());
        }
        while (out.size() % 4) out.push_back(0);
        std::uint32_t total = static_cast<std::uint32_t>(out.size());
        for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(total >> (8 * i));
        return out;
    }

    const std::set<fs::path>& Inputs() const { return inputs_; }
    const IdTable& Ids() const { return ids_; }

  private:
    // One script; `include "file"` reads another one (beside it, else in the
    // include folders) at that place. The language set before an include
    // holds again after it.
    void RunScript(const fs::path& path, int depth) {
        if (depth > 8) throw std::runtime_error("includes nested too deeply at " + path.string());
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path.string());
        std::stringstream ss;
        ss << in.rdbuf();
        if (depth > 0) inputs_.insert(fs::absolute(path));
        Lexer lex(ss.str(), path.string());
        while (true) {
            Token t = lex.Next();
            if (t.kind == Token::End) break;
            if (t.kind != Token::Name) Fail(lex.File(), t.line, "expected a directive");
            if (t.text == "include") {
                Token name = Expect(lex, Token::String);
                const std::uint32_t language = language_;
                RunScript(Locate(lex, name, path), depth + 1);
                language_ = language;
            } else if (t.text == "language") {
                Token v = Expect(lex, Token::Name);
                if (v.text == "en")
                    language_ = rsrc::kLangEnglish;
                else if (v.text == "ja")
                    language_ = rsrc::kLangJapanese;
                else if (v.text == "neutral")
                    language_ = rsrc::kLangNeutral;
                else
                    Fail(lex.File(), v.line, "language is en, ja or neutral");
            } else if (t.text == "string") {
                long long id = Expect(lex, Token::Number).value;
                Token s = Expect(lex, Token::String);
                if (id < 0 || id > 0xFFFF) Fail(lex.File(), t.line, "string id out of range");
                auto key = std::make_pair(language_, static_cast<std::uint32_t>(id));
                if (!strings_.emplace(key, Utf8ToUtf16(s.text, lex.File(), s.line)).second)
                    Fail(lex.File(), t.line, "string " + std::to_string(id) + " defined twice");
            } else if (t.text == "words" || t.text == "dwords" || t.text == "bytes") {
                auto [type, id] = TypeAndId(lex);
                int width = t.text == "words" ? 2 : t.text == "dwords" ? 4 : 1;
                Add(lex, t.line, type, id, Numbers(lex, width));
            } else if (t.text == "file") {
                auto [type, id] = TypeAndId(lex);
                Token name = Expect(lex, Token::String);
                Add(lex, t.line, type, id, ReadFile(lex, name));
            } else if (t.text == "utf16") {
                auto [type, id] = TypeAndId(lex);
                Token s = Expect(lex, Token::String);
                std::u16string text = Utf8ToUtf16(s.text, lex.File(), s.line);
                std::vector<std::uint8_t> data;
                for (char16_t u : text) PutLe(data, u, 2);
                PutLe(data, 0, 2);
                Add(lex, t.line, type, id, std::move(data));
            } else if (t.text == "version") {
                Add(lex, t.line, rsrc::kTypeVersion, 1, CompileVersion(lex));
            } else if (t.text == "ids") {
                ids_.Read(lex);
            } else if (t.text == "dialog") {
                auto [id, data] = CompileDialog(lex, ids_);
                Add(lex, t.line, rsrc::kTypeDialog, id, std::move(data));
            } else if (t.text == "icon" || t.text == "bitmap") {
                auto [id, data] = CompilePixmap(lex, t.text == "icon");
                Add(lex, t.line, t.text == "icon" ? kTypeIcon : rsrc::kTypeBitmap, id,
                    std::move(data));
            } else {
                Fail(lex.File(), t.line, "unknown directive '" + t.text + "'");
            }
        }
    }
    std::pair<std::uint32_t, std::uint32_t> TypeAndId(Lexer& lex) {
        Token type = Expect(lex, Token::Number);
        Token id = Expect(lex, Token::Number);
        if (type.value < 1 || type.value > 0xFFFF || id.value < 1 || id.value > 0xFFFF)
            Fail(lex.File(), type.line, "type and id are 1..65535");
        return {static_cast<std::uint32_t>(type.value), static_cast<std::uint32_t>(id.value)};
    }

    std::vector<std::uint8_t> Numbers(Lexer& lex, int width) {
        Expect(lex, Token::Open);
        std::vector<std::uint8_t> data;
        long long lo = width == 4 ? -2147483648LL : width == 2 ? -32768 : -128;
        long long hi = width == 4 ? 0xFFFFFFFFLL : width == 2 ? 0xFFFF : 0xFF;
        while (true) {
            Token t = lex.Next();
            if (t.kind == Token::Close) break;
            if (t.kind != Token::Number) Fail(lex.File(), t.line, "expected a number or '}'");
            if (t.value < lo || t.value > hi)
                Fail(lex.File(), t.line, "number out of range: " + t.text);
            PutLe(data, static_cast<unsigned long long>(t.value), width);
        }
        return data;
    }

    // A named file beside the script that names it, else in the include folders.
    fs::path Locate(Lexer& lex, const Token& name, const fs::path& from) {
        std::vector<fs::path> candidates{from.parent_path() / name.text};
        for (const auto& dir : includes_) candidates.push_back(dir / name.text);
        for (const auto& path : candidates)
            if (std::ifstream(path, std::ios::binary)) return path;
        Fail(lex.File(), name.line, "cannot find file \"" + name.text + "\"");
    }

    std::vector<std::uint8_t> ReadFile(Lexer& lex, const Token& name) {
        const fs::path path = Locate(lex, name, fs::path(lex.File()));
        std::ifstream in(path, std::ios::binary);
        inputs_.insert(fs::absolute(path));
        std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) Fail(lex.File(), name.line, "cannot read \"" + name.text + "\"");
        return data;
    }

    void Add(Lexer& lex, int line, std::uint32_t type, std::uint32_t id,
             std::vector<std::uint8_t> data) {
        for (const Resource& r : resources_)
            if (r.type == type && r.id == id && r.language == language_)
                Fail(lex.File(), line,
                     "resource " + std::to_string(type) + "/" + std::to_string(id) +
                         " defined twice in one language");
        resources_.push_back({type, id, language_, std::move(data)});
    }

    void BuildStringBlocks() {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<const std::u16string*>>
            blocks;
        for (const auto& [key, text] : strings_) {
            auto& block = blocks[{key.first, key.second / 16 + 1}];
            block.resize(16, nullptr);
            block[key.second % 16] = &text;
        }
        for (const auto& [key, entries] : blocks) {
            std::vector<std::uint8_t> data;
            for (const std::u16string* text : entries) {
                PutLe(data, text ? text->size() : 0, 2);
                if (text)
                    for (char16_t u : *text) PutLe(data, u, 2);
            }
            resources_.push_back({rsrc::kTypeString, key.second, key.first, std::move(data)});
        }
    }

    fs::path script_;
    std::vector<fs::path> includes_;
    std::uint32_t language_ = rsrc::kLangNeutral;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::u16string> strings_;
    std::vector<Resource> resources_;
    std::set<fs::path> inputs_;
    IdTable ids_;
};

void WriteIfChanged(const fs::path& path, const std::string& content) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            if (ss.str() == content) return;
        }
    }
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

std::string Source(const std::string& name, const std::vector<std::uint8_t>& table) {
    std::ostringstream out;
    out << "// Generated by lumarc from the resource script of " << name << ". Do not edit.\n";
    out << "extern \"C\" {\n";
    out << "extern const unsigned char luma_resources_" << name << "[" << table.size() << "];\n";
    out << "__attribute__((section(\"" << rsrc::kSectionName << "\"), used, aligned(16)))\n";
    out << "const unsigned char luma_resources_" << name << "[" << table.size() << "] = {";
    for (size_t i = 0; i < table.size(); ++i) {
        if (i % 24 == 0) out << "\n";
        out << static_cast<unsigned>(table[i]) << ",";
    }
    out << "\n};\n}\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string name, idsNamespace;
    fs::path output, depfile, script, idsHeader, idsJson;
    std::vector<fs::path> includes;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "lumarc: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--name")
            name = value();
        else if (arg == "-o")
            output = value();
        else if (arg == "--include")
            includes.emplace_back(value());
        else if (arg == "--depfile")
            depfile = value();
        else if (arg == "--ids-header")
            idsHeader = value();
        else if (arg == "--ids-namespace")
            idsNamespace = value();
        else if (arg == "--ids-json")
            idsJson = value();
        else
            script = arg;
    }
    if (name.empty() || output.empty() || script.empty() ||
        (!idsHeader.empty() && idsNamespace.empty())) {
        std::cerr << "usage: lumarc --name NAME [--include DIR]... [--depfile FILE] "
                     "[--ids-header FILE --ids-namespace NS] [--ids-json FILE] -o OUT.cpp "
                     "SCRIPT.lrc\n";
        return 2;
    }
    try {
        Compiler compiler(script, includes);
        compiler.Run();
        WriteIfChanged(output, Source(name, compiler.Table()));
        if (!idsHeader.empty())
            WriteIfChanged(idsHeader, compiler.Ids().Header(name, idsNamespace));
        if (!idsJson.empty()) WriteIfChanged(idsJson, compiler.Ids().Json());
        if (!depfile.empty()) {
            std::ostringstream dep;
            dep << output.string() << ":";
            for (const auto& in : compiler.Inputs()) dep << " " << in.string();
            dep << "\n";
            WriteIfChanged(depfile, dep.str());
        }
    } catch (const std::exception& e) {
        std::cerr << "lumarc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
