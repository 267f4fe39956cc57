// The lookup tables both command sets carry: three tables of one byte per
// 8-bit value (after the G block of the block form; sent one by one with
// WriteLookupTable by the SCSI port monitor). The shipped sets are identity
// tables (entry i = i) or identity plus two zero tables.
#pragma once

#include <cstddef>

namespace luma::wire {

inline constexpr std::size_t kLookupTableBytes = 256;
inline constexpr std::size_t kLookupTableCount = 3;
inline constexpr std::size_t kLookupTablesBytes = kLookupTableCount * kLookupTableBytes;
static_assert(kLookupTablesBytes == 768);

}  // namespace luma::wire
