// What reaches the printer for a job stream.
#pragma once

#include <algorithm>

#include "LangMonitor/fixed_commands.h"
#include "block_job_stream.h"

namespace luma::langmon::testing {

inline Bytes CommandBytes(const luma::langmon::Command& c) { return Bytes(c.begin(), c.end()); }

// In status mode every print block becomes the status print command and the
// print end command, and the 512 bytes after it are dropped. Print blocks are
// found at 64-byte boundaries, which is where the hand-made streams keep them.
inline Bytes AsSentWithStatus(const Bytes& stream) {
    Bytes out;
    std::size_t i = 0;
    while (i < stream.size()) {
        if (i % 64 == 0 && i + 64 <= stream.size() &&
            std::equal(PrintBlock().begin(), PrintBlock().end(),
                       stream.begin() + static_cast<std::ptrdiff_t>(i))) {
            Append(out, CommandBytes(luma::langmon::kStatusPrint));
            Append(out, CommandBytes(luma::langmon::kPrintEnd));
            i += 64 + 512;
            continue;
        }
        out.push_back(stream[i++]);
    }
    return out;
}

}  // namespace luma::langmon::testing
