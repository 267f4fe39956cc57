// Limits that keep a misbehaving printer or a damaged job stream from holding
// the monitor for ever or from sizing memory. Running out of repeats counts as
// the error class Failed.
#pragma once

#include <cstdint>

namespace luma::portmon {

// Immediate repeats of a command that UNIT ATTENTION interrupted; after them
// the command stands as a CHECK CONDITION.
inline constexpr int kUnitAttentionRepeats = 8;

// Attempts of a command that is sent "until the pass-through succeeds"
// (mode pages, end of setup, sharpness block, lookup tables, copy and plane pages).
inline constexpr int kCommandAttempts = 64;

// The pause between attempts of the print command while the printer reports
// busy or the pass-through fails. The attempts go on for the port's time-out;
// then the printer's message asks for Retry (another period) or Cancel.
inline constexpr unsigned kPrintBusyPauseMs = 500;

// The largest page of this printer ("W": 1892 dots across the head, 2788
// along the feed). A window must fit within its longer side in each direction
// and within its area; a header is the 76-byte record, and anything beyond a
// few hundred bytes is no header this printer's driver writes.
inline constexpr std::int32_t kMaxWindowSide = 2788;
inline constexpr std::int64_t kMaxWindowBytes = 1892 * 2788;
inline constexpr std::int32_t kMaxHeaderLength = 512;

// An adapter alignment mask beyond one memory page is no alignment a buffer
// can be given here.
inline constexpr std::uint32_t kMaxAlignmentMask = 4095;

}  // namespace luma::portmon
