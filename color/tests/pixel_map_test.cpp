// The byte-table kernel of both colour stages against the plain definition:
// every pixel byte through its own channel's table, for every row length a
// processor's wide registers split differently, rows walked either way,
// nothing touched behind a row's last pixel.
#include "color/pixel_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace luma::color {
namespace {

struct Tables {
    BYTE blue[256], green[256], red[256];
};

// Three unrelated tables, so that a byte sent through the wrong one shows.
Tables Scrambled() {
    Tables t;
    for (int v = 0; v < 256; ++v) {
        t.blue[v] = static_cast<BYTE>(v * 7 + 3);
        t.green[v] = static_cast<BYTE>(255 - v);
        t.red[v] = static_cast<BYTE>((v * 113) ^ 0x5A);
    }
    return t;
}

TEST(PixelMap, EveryRowLengthAndDirectionGivesEachByteItsChannelsEntry) {
    const Tables t = Scrambled();
    constexpr std::size_t kRows = 3, kSlack = 70;
    for (std::size_t pixels = 1; pixels <= 150; ++pixels) {
        const std::size_t stride = pixels * 3 + kSlack;
        for (const bool upward : {false, true}) {
            std::vector<BYTE> memory(stride * kRows);
            for (std::size_t i = 0; i < memory.size(); ++i)
                memory[i] = static_cast<BYTE>(i * 31 + pixels);
            const std::vector<BYTE> before = memory;
            BYTE* first = upward ? memory.data() + stride * (kRows - 1) : memory.data();
            const auto delta = static_cast<std::ptrdiff_t>(stride) * (upward ? -1 : 1);
            MapPixelRows(first, delta, pixels, kRows, t.blue, t.green, t.red);
            for (std::size_t i = 0; i < memory.size(); ++i) {
                const std::size_t column = i % stride;
                const BYTE was = before[i];
                const BYTE want = column >= pixels * 3 ? was
                                  : column % 3 == 0    ? t.blue[was]
                                  : column % 3 == 1    ? t.green[was]
                                                       : t.red[was];
                ASSERT_EQ(memory[i], want)
                    << pixels << " pixels, byte " << i << (upward ? ", rows upward" : "");
            }
        }
    }
}

}  // namespace
}  // namespace luma::color
