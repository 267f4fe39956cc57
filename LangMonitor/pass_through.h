// How many data bytes follow a block command of the job stream: they pass to
// the printer unparsed, whatever they contain.
#pragma once

#include <cstdint>

#include "LangMonitor/fixed_commands.h"

namespace luma::langmon {

// For a colour band (ESC Z T) 3 x w x h, for a grey band (ESC Z t) w x h,
// both rounded up to a multiple of 64, with w and h the big-endian words at
// bytes 7-8 and 9-10; 768 after ESC G; 64 after ESC W and ESC c; else 0.
// Counted in 64 bits, since a band may claim up to 3 x 65535 x 65535 bytes.
std::uint64_t PassThroughLength(const BYTE* command);

}  // namespace luma::langmon
