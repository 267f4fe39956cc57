#include "render/block_records.h"

namespace luma::render {
namespace {

BYTE Low8(LONG v) { return static_cast<BYTE>(static_cast<DWORD>(v) & 0xFF); }

Block PageHeader(BYTE code) {
    Block page{};
    page[0] = code;
    page[1] = kParameterPageLength;
    return page;
}

}  // namespace

Block CommandBlock(std::initializer_list<BYTE> letters) {
    Block block{};
    std::size_t i = 0;
    for (BYTE b : letters) block[i++] = b;
    return block;
}

void PutBigEndian16(Block& block, std::size_t offset, LONG value) {
    const auto v = static_cast<DWORD>(value);
    block[offset] = static_cast<BYTE>((v >> 8) & 0xFF);
    block[offset + 1] = static_cast<BYTE>(v & 0xFF);
}

Block ImageSizePage(const DeviceInstance& d) {
    Block page = PageHeader(kImageSizePage);
    page[3] = 0x0A;
    page[4] = 0x10;
    PutBigEndian16(page, 12, d.quarterTurn == 1 ? d.feedLengthDots : d.headWidthDots);
    PutBigEndian16(page, 14, d.quarterTurn == 1 ? d.headWidthDots : d.feedLengthDots);
    page[19] = 0x51;
    return page;
}

Block PrintOptionsPage(const DeviceInstance& d) {
    Block page = PageHeader(kPrintOptionsPage);
    page[5] = d.cutCount >= 0 ? 0xA2 : 0xA0;
    page[6] = static_cast<BYTE>((d.printingMode >= 0 ? 0x08 : 0x00) | (d.cutCount >= 0 ? 0xA0 : 0x00));
    page[7] = d.marginCut >= 0 ? 0x01 : 0x00;
    page[25] = d.quarterTurn == 1 ? 1 : 0;
    page[26] = d.continuousPrint != 0 ? 0xFF : Low8(d.copies);
    const SHORT positions[3] = {d.cutPosition1, d.cutPosition2, d.cutPosition3};
    if (d.cutCount >= 1 && d.cutCount <= 3)
        for (int i = 0; i < d.cutCount; ++i)
            PutBigEndian16(page, 30 + 2 * static_cast<std::size_t>(i), (positions[i] & 0xFFFF) | 0x8000);
    if (d.printingMode == 1) {
        page[36] = 0x80;
        page[37] = 0x01;
    }
    page[47] = d.marginCut == 1 ? 0x01 : 0x00;
    return page;
}

Block ImageQualityPage(const DeviceInstance& d) {
    Block page = PageHeader(kImageQualityPage);
    page[3] = 0xA0;
    page[8] = Low8(d.sharpness);
    page[10] = Low8(d.density);
    return page;
}

Block SharpnessDataBlock(const DeviceInstance& d) {
    Block data{};
    data[12] = Low8(d.sharpnessCoefficient);
    data[13] = Low8(d.sharpnessOffset);
    return data;
}

Block BandBlock(const DeviceInstance& d, LONG x, LONG y, LONG w, LONG h) {
    Block block = CommandBlock({0x1B, 'Z', static_cast<BYTE>(d.printMethod == 1 ? 't' : 'T')});
    LONG X = x, Y = y;
    if (d.commandSet == 2) {
        X += d.physOffsetX;
        Y += d.physOffsetY;
    }
    if (d.halfTurnActive == 1) Y = d.vertRes - h - Y;
    PutBigEndian16(block, 3, X);
    PutBigEndian16(block, 5, Y);
    PutBigEndian16(block, 7, w);
    PutBigEndian16(block, 9, h);
    return block;
}

}  // namespace luma::render
