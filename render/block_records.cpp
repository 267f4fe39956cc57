#include "render/block_records.h"

#include <algorithm>

#include "wire/bytes.h"

namespace luma::render {
namespace {

BYTE Low8(LONG v) { return static_cast<BYTE>(static_cast<DWORD>(v) & 0xFF); }

Block PageHeader(BYTE code) {
    Block page{};
    page[0] = code;
    page[1] = wire::block::kParameterPageLength;
    return page;
}

// The low 16 bits of `value`, big-endian at `offset`.
void PutNumber(Block& block, std::size_t offset, LONG value) {
    wire::WriteBe16(block.data() + offset, static_cast<std::uint16_t>(value));
}

}  // namespace

// The letters must fit in a block, since the copy is bounded by their count alone.
Block CommandBlock(std::span<const BYTE> letters) {
    Block block{};
    std::copy(letters.begin(), letters.end(), block.begin());
    return block;
}

Block ImageSizePage(const DeviceInstance& d) {
    Block page = PageHeader(wire::block::kImageSizePage);
    page[3] = 0x0A;
    page[4] = 0x10;
    PutNumber(page, wire::block::image_size_page::kWidth,
              d.quarterTurn == 1 ? d.feedLengthDots : d.headWidthDots);
    PutNumber(page, wire::block::image_size_page::kHeight,
              d.quarterTurn == 1 ? d.headWidthDots : d.feedLengthDots);
    page[19] = 0x51;
    return page;
}

Block PrintOptionsPage(const DeviceInstance& d) {
    Block page = PageHeader(wire::block::kPrintOptionsPage);
    namespace at = wire::block::print_options_page;
    page[at::kCutFlags] = d.cutCount >= 0 ? 0xA2 : 0xA0;
    page[at::kOptionFlags] =
        static_cast<BYTE>((d.printingMode >= 0 ? 0x08 : 0x00) | (d.cutCount >= 0 ? 0xA0 : 0x00));
    page[at::kMarginCutOffered] = d.marginCut >= 0 ? 0x01 : 0x00;
    page[at::kQuarterTurn] = d.quarterTurn == 1 ? 1 : 0;
    page[at::kCopies] = d.continuousPrint != 0 ? at::kContinuousPrintCopies : Low8(d.copies);
    const SHORT positions[3] = {d.cutPosition1, d.cutPosition2, d.cutPosition3};
    if (d.cutCount >= 1 && d.cutCount <= 3)
        for (int i = 0; i < d.cutCount; ++i)
            PutNumber(page, at::kCutPositions + 2 * static_cast<std::size_t>(i),
                      (positions[i] & 0xFFFF) | at::kCutPositionPresent);
    if (d.printingMode == 1) {
        page[at::kPrintingMode] = 0x80;
        page[at::kPrintingMode + 1] = 0x01;
    }
    page[at::kMarginCut] = d.marginCut == 1 ? 0x01 : 0x00;
    return page;
}

Block ImageQualityPage(const DeviceInstance& d) {
    Block page = PageHeader(wire::block::kImageQualityPage);
    page[3] = 0xA0;
    page[wire::block::image_quality_page::kSharpness] = Low8(d.sharpness);
    page[wire::block::image_quality_page::kDensity] = Low8(d.density);
    return page;
}

Block SharpnessDataBlock(const DeviceInstance& d) {
    Block data{};
    data[wire::block::sharpness_data::kCoefficient] = Low8(d.sharpnessCoefficient);
    data[wire::block::sharpness_data::kOffset] = Low8(d.sharpnessOffset);
    return data;
}

Block BandBlock(const DeviceInstance& d, LONG x, LONG y, LONG w, LONG h) {
    Block block =
        CommandBlock(d.printMethod == 1 ? wire::block::kGreyBand : wire::block::kColorBand);
    LONG X = x, Y = y;
    if (d.commandSet == 2) {
        X += d.physOffsetX;
        Y += d.physOffsetY;
    }
    if (d.halfTurnActive == 1) Y = d.vertRes - h - Y;
    PutNumber(block, wire::block::band::kX, X);
    PutNumber(block, wire::block::band::kY, Y);
    PutNumber(block, wire::block::band::kWidth, w);
    PutNumber(block, wire::block::band::kHeight, h);
    return block;
}

}  // namespace luma::render
