// Layout of a compiled resource table, as the resource compiler writes it
// into a library (section ".luma_rsrc") and as the platform reads it, from a
// loaded library or straight from its file.
//
//   offset 0   "LRSC"
//   offset 4   u32 format version (1)
//   offset 8   u32 total size of the table in bytes
//   offset 12  u32 entry count n
//   offset 16  n entries of 20 bytes: u32 type, u32 id, u32 language, u32 data offset, u32 data
//   size then the data, each item starting on a 4-byte boundary
//
// All numbers little-endian. String tables are stored as the platform keeps
// them: type 6, id = string id / 16 + 1, sixteen entries of (u16 count, count
// UTF-16 units) each.
#pragma once

#include <cstdint>

namespace luma::rsrc {

inline constexpr char kMagic[4] = {'L', 'R', 'S', 'C'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kHeaderSize = 16;
inline constexpr std::uint32_t kEntrySize = 20;
inline constexpr const char* kSectionName = ".luma_rsrc";

inline constexpr std::uint32_t kLangNeutral = 0x0000;
inline constexpr std::uint32_t kLangEnglish = 0x0409;
inline constexpr std::uint32_t kLangJapanese = 0x0411;

// Resource types the system uses.
inline constexpr std::uint32_t kTypeBitmap = 2;
inline constexpr std::uint32_t kTypeDialog = 5;
inline constexpr std::uint32_t kTypeString = 6;
inline constexpr std::uint32_t kTypeVersion = 16;

}  // namespace luma::rsrc
