// Block-command job streams made by hand, as the rendering plug-in writes them
// for the LPT/USB model.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/fake_lpt_device.h"
#include "wire/block_records.h"

namespace luma::langmon::testing {

inline Bytes Block(std::initializer_list<std::uint8_t> head) {
    Bytes block(wire::block::kBlockBytes, 0);
    std::size_t i = 0;
    for (std::uint8_t b : head) block[i++] = b;
    return block;
}

inline void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

inline Bytes BandBlock(bool color, std::uint16_t x, std::uint16_t y, std::uint16_t w,
                       std::uint16_t h) {
    Bytes block = Block({0x1B, 0x5A, static_cast<std::uint8_t>(color ? 0x54 : 0x74)});
    auto put = [&](std::size_t at, std::uint16_t v) {
        block[at] = static_cast<std::uint8_t>(v >> 8);
        block[at + 1] = static_cast<std::uint8_t>(v);
    };
    put(wire::block::band::kX, x);
    put(wire::block::band::kY, y);
    put(wire::block::band::kWidth, w);
    put(wire::block::band::kHeight, h);
    return block;
}

inline std::uint64_t Padded(std::uint64_t n) { return wire::block::PaddedLength(n); }

// One page: start (zero block, ZC, three parameter pages, optional sharpness
// data, G with the tables), `bands` colour bands of w x rows, the print block
// and the 512 zero bytes. Band data is filled with `fill` (0x1B by default, so
// that a parser that looks into data finds escapes everywhere).
inline Bytes PageStream(std::uint16_t w, std::uint16_t rows, int bands, std::uint8_t fill = 0x1B,
                        bool sharpness = false) {
    Bytes s(64, 0);
    Append(s, Block({0x1B, 0x5A, 0x43}));
    for (std::uint8_t code : {0x20, 0x21, 0x22}) {
        Append(s, Block({0x1B, 0x57}));
        Append(s, Block({code, 0x2E}));
    }
    if (sharpness) {
        Append(s, Block({0x1B, 0x63, 0x05, 0x00, 0x0E}));
        Bytes data(64, 0);
        data[12] = 0x1B;  // coefficient 27
        data[13] = 0x1B;
        Append(s, data);
    }
    Append(s, Block({0x1B, 0x47}));
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 256; ++i) s.push_back(static_cast<std::uint8_t>(i));
    for (int b = 0; b < bands; ++b) {
        Append(s, BandBlock(true, 0, static_cast<std::uint16_t>(b * rows), w, rows));
        std::uint64_t length = 3ull * w * rows;
        s.insert(s.end(), length, fill);
        s.insert(s.end(), Padded(length) - length, 0);
    }
    Append(s, Block({0x1B, 0x50}));
    s.insert(s.end(), 512, 0);
    return s;
}

inline const Bytes& PrintBlock() {
    static const Bytes block = Block({0x1B, 0x50});
    return block;
}

}  // namespace luma::langmon::testing
