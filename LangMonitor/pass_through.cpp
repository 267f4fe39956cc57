#include "LangMonitor/pass_through.h"

namespace luma::langmon {
namespace {

std::uint64_t RoundUpTo64(std::uint64_t n) { return (n + 63) & ~std::uint64_t{63}; }

std::uint64_t BigEndianWord(const BYTE* p) { return (std::uint64_t{p[0]} << 8) | p[1]; }

}  // namespace

std::uint64_t PassThroughLength(const BYTE* command) {
    switch (command[1]) {
        case 0x5A: {  // 'Z'
            std::uint64_t area = BigEndianWord(command + 7) * BigEndianWord(command + 9);
            if (command[2] == 0x54) return RoundUpTo64(3 * area);  // 'T'
            if (command[2] == 0x74) return RoundUpTo64(area);      // 't'
            return 0;
        }
        case 0x47:  // 'G'
            return 768;
        case 0x57:  // 'W'
        case 0x63:  // 'c'
            return 64;
        default:
            return 0;
    }
}

}  // namespace luma::langmon
