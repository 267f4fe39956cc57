// The `version { "Key" "Value" ... }` statement of a resource script,
// compiled to the VS_VERSIONINFO layout (resource type 16, id 1):
//
//   VS_VERSIONINFO  { wLength, wValueLength 52, wType 0, "VS_VERSION_INFO", VS_FIXEDFILEINFO }
//     StringFileInfo { wType 1 }
//       "040904B0"   one table: English, Unicode code page
//         one String block per key { wValueLength in characters with the terminator, wType 1 }
//     VarFileInfo { wType 1 }
//       Translation { wValueLength 4, wType 0, DWORD 0x04B00409 }
//
// Every block starts on a 4-byte boundary of the resource; wLength counts a
// block with its children but without the padding after it. The fixed part's
// file and product versions are taken from "FileVersion" and
// "ProductVersion" ("a.b.c.d"); the file type is a library (VFT_DLL).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lrc_lexer.h"

namespace lumarc {

inline constexpr std::uint16_t kVersionLanguage = 0x0409;
inline constexpr std::uint16_t kVersionCodePage = 1200;

// Reads the statement after the word "version".
std::vector<std::uint8_t> CompileVersion(Lexer& lex);

// The layout for the given pairs (used by CompileVersion and its tests).
std::vector<std::uint8_t> VersionBlock(
    const std::vector<std::pair<std::u16string, std::u16string>>& strings);

}  // namespace lumarc
