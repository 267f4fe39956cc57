// Block-command job streams made by hand, as the rendering plug-in writes them
// for the LPT/USB model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "fake_lpt_device.h"
#include "wire/block_records.h"
#include "wire/bytes.h"
#include "wire/lookup_tables.h"

namespace luma::langmon::testing {

namespace block = wire::block;

inline Bytes Block(std::span<const std::uint8_t> head) {
    Bytes bytes(block::kBlockBytes, 0);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}
inline Bytes Block(std::initializer_list<std::uint8_t> head) {
    return Block(std::span<const std::uint8_t>(head.begin(), head.size()));
}

inline void Append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

inline Bytes BandBlock(bool color, std::uint16_t x, std::uint16_t y, std::uint16_t w,
                       std::uint16_t h) {
    Bytes bytes = Block(color ? block::kColorBand : block::kGreyBand);
    wire::WriteBe16(bytes.data() + block::band::kX, x);
    wire::WriteBe16(bytes.data() + block::band::kY, y);
    wire::WriteBe16(bytes.data() + block::band::kWidth, w);
    wire::WriteBe16(bytes.data() + block::band::kHeight, h);
    return bytes;
}

inline std::uint64_t Padded(std::uint64_t n) { return block::PaddedLength(n); }

// One page: start (zero block, ZC, three parameter pages, optional sharpness
// data, G with the tables), `bands` colour bands of w x rows, the print block
// and the eight zero blocks. Band data is filled with `fill` (ESC by default,
// so that a parser that looks into data finds escapes everywhere).
inline Bytes PageStream(std::uint16_t w, std::uint16_t rows, int bands,
                        std::uint8_t fill = wire::kEscape, bool sharpness = false) {
    Bytes s(block::kBlockBytes, 0);
    Append(s, Block(block::kStartOfPage));
    for (std::uint8_t code :
         {block::kImageSizePage, block::kPrintOptionsPage, block::kImageQualityPage}) {
        Append(s, Block(block::kParameterPageCommand));
        Append(s, Block({code, block::kParameterPageLength}));
    }
    if (sharpness) {
        Append(s, Block(block::kSharpnessCommand));
        Bytes data(block::kBlockBytes, 0);
        data[block::sharpness_data::kCoefficient] = 27;  // an ESC byte inside the data
        data[block::sharpness_data::kOffset] = 27;
        Append(s, data);
    }
    Append(s, Block(block::kLookupTablesCommand));
    for (std::size_t t = 0; t < wire::kLookupTableCount; ++t)
        for (std::size_t i = 0; i < wire::kLookupTableBytes; ++i)
            s.push_back(static_cast<std::uint8_t>(i));
    for (int b = 0; b < bands; ++b) {
        Append(s, BandBlock(true, 0, static_cast<std::uint16_t>(b * rows), w, rows));
        std::uint64_t length = 3ull * w * rows;
        s.insert(s.end(), length, fill);
        s.insert(s.end(), Padded(length) - length, 0);
    }
    Append(s, Block(block::kPrint));
    s.insert(s.end(), block::kTrailingZeroBlocks * block::kBlockBytes, 0);
    return s;
}

inline const Bytes& PrintBlock() {
    static const Bytes bytes = Block(block::kPrint);
    return bytes;
}

}  // namespace luma::langmon::testing
