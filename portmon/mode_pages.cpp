/*
 * Builds 48-byte mode pages from the job header's fields or from a single value, and the separate
 * 14-byte sharpness block. Each page starts zeroed in Blank, then gets its map bits and the values
 * they announce, so a bit and its field must change together. Nothing is sent or remembered here;
 * each result is returned by value.
 */
#include "portmon/mode_pages.h"

#include "portmon/header_fields.h"
#include "wire/bytes.h"

namespace luma::portmon {
namespace {

ModePage Blank(std::uint8_t code) {
    ModePage page{};
    page[0] = code;
    // Counts the bytes after these first two: 0x2E is 46, and 46 + 2 makes 48.
    page[1] = 0x2E;
    return page;
}

// The top bit tells a cut at position 0 (0x8000) from an unused slot (0x0000); position 600
// becomes 0x8258.
void PutCutPosition(ModePage& page, std::size_t at, std::int16_t position) {
    wire::WriteBe16(page.data() + at,
                    static_cast<std::uint16_t>(static_cast<std::uint16_t>(position) | 0x8000));
}

}  // namespace

ModePage SetupPage20(const HeaderBytes& header) {
    ModePage page = Blank(0x20);
    // Byte 3 of the map covers page bytes 8 to 15, so 0x0A marks 12 and 14.
    page[3] = 0x0A;
    wire::WriteBe16(page.data() + 12,
                    static_cast<std::uint16_t>(HeaderField(header, header::kHeadWidthDots)));
    wire::WriteBe16(page.data() + 14,
                    static_cast<std::uint16_t>(HeaderField(header, header::kFeedLengthDots)));
    return page;
}

ModePage SetupPage21(const HeaderBytes& header) {
    ModePage page = Blank(0x21);
    page[5] = 0x20;
    page[26] = HeaderField(header, header::kContinuousPrint) != 0
                   ? 0xFF
                   : LowByte(HeaderField(header, header::kCopies));
    const std::int16_t marginCut = HeaderField(header, header::kMarginCut);
    // 0 is a value and is sent; a negative one leaves the field unmarked.
    if (marginCut >= 0) {
        page[7] |= 0x01;
        page[47] |= LowByte(marginCut);
    }
    const std::int16_t printingMode = HeaderField(header, header::kPrintingMode);
    if (printingMode >= 0) {
        page[6] |= 0x08;
        if (printingMode == 1) {
            page[36] = 0x80;
            page[37] = 0x01;
        }
    }
    const std::int16_t cutCount = HeaderField(header, header::kCutCount);
    // Count 0 still marks 30, 32 and 34 and sends them as zeros. Count 2 fills 30 and 32 and
    // leaves 34 zero.
    if (cutCount >= 0) {
        page[5] |= 0x02;
        page[6] |= 0xA0;
        if (cutCount == 3) PutCutPosition(page, 34, HeaderField(header, header::kCutPosition3));
        if (cutCount == 2 || cutCount == 3)
            PutCutPosition(page, 32, HeaderField(header, header::kCutPosition2));
        if (cutCount >= 1 && cutCount <= 3)
            PutCutPosition(page, 30, HeaderField(header, header::kCutPosition1));
    }
    return page;
}

ModePage SetupPage22(const HeaderBytes& header) {
    ModePage page = Blank(0x22);
    page[3] = 0xA0;
    page[8] = LowByte(HeaderField(header, header::kSharpness));
    page[10] = LowByte(HeaderField(header, header::kDensity));
    return page;
}

ModePage CopiesPage21(std::int16_t copies) {
    ModePage page = Blank(0x21);
    page[5] = 0x20;
    page[26] = LowByte(copies);
    return page;
}

ModePage PlanePage20(std::int16_t plane) {
    ModePage page = Blank(0x20);
    page[4] = 0x10;
    page[19] = LowByte(plane);
    return page;
}

std::array<std::uint8_t, 14> SharpnessBlock(const HeaderBytes& header) {
    std::array<std::uint8_t, 14> block{};
    block.fill('*');
    block[12] = LowByte(HeaderField(header, header::kSharpnessCoefficient));
    block[13] = LowByte(HeaderField(header, header::kSharpnessOffset));
    return block;
}

}  // namespace luma::portmon
