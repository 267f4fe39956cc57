/*
 * Sizes the data behind a command from its letters and, for bands, its dimensions, keeping no
 * state between calls.
 */
#include "LangMonitor/pass_through.h"

#include "wire/block_records.h"
#include "wire/bytes.h"
#include "wire/lookup_tables.h"

namespace luma::langmon {
namespace {

namespace block = wire::block;

}  // namespace

// Byte 0 is not checked, so the caller must already have matched ESC.
std::uint64_t PassThroughLength(const BYTE* command) {
    switch (command[1]) {
        case block::kBandLetter: {
            // Widened before multiplying, since 65535 x 65535 overflows a 32-bit int.
            const std::uint64_t area =
                std::uint64_t{wire::ReadBe16(command + block::band::kWidth)} *
                wire::ReadBe16(command + block::band::kHeight);
            // A 100 x 10 colour band has 3000 bytes, padded to 3008.
            if (command[2] == block::kColorBandLetter) return block::PaddedLength(3 * area);
            if (command[2] == block::kGreyBandLetter) return block::PaddedLength(area);
            return 0;
        }
        case block::kLookupTablesLetter:
            return wire::kLookupTablesBytes;
        case block::kParameterPageLetter:
        case block::kSharpnessLetter:
            return block::kBlockBytes;
        default:
            return 0;
    }
}

}  // namespace luma::langmon
