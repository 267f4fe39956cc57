#include "render/block_stream.h"

#include "platform/resource.h"
#include "render/block_records.h"
#include "render/line_buffer.h"
#include "render/plane_lines.h"
#include "wire/lookup_tables.h"

namespace luma::render {
namespace {

const Block kZeroBlock{};

bool WriteBlock(const Block& block, StreamOutput& out) {
    return out.Write(block.data(), static_cast<DWORD>(block.size()));
}

// Colour lines of a half-turned band: bottom row first, pixels right to left.
bool WriteMirroredColorLines(const BandImage& band, StreamOutput& out) {
    LineBuffer line(static_cast<SIZE_T>(band.width) * 3);
    if (!line) return false;
    for (LONG i = 0; i < band.height; ++i) {
        const BYTE* p =
            band.Row(band.height - 1 - i) + 3 * static_cast<std::ptrdiff_t>(band.width - 1);
        BYTE* q = line.Data();
        for (LONG j = 0; j < band.width; ++j, p -= 3, q += 3) {
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
        if (!out.Write(line.Data(), static_cast<DWORD>(line.Size()))) return false;
    }
    return true;
}

bool WriteColorLines(const BandImage& band, StreamOutput& out) {
    return out.WriteLines(band.top, static_cast<DWORD>(band.width) * 3, band.delta, band.height);
}

}  // namespace

void WriteBlockPageStart(const DeviceInstance& instance, StreamOutput& out) {
    if (!WriteBlock(kZeroBlock, out) || !WriteBlock(StartOfPageBlock(), out)) return;
    // DecodeBlockPage expects exactly this order, with a fresh W block before each page.
    for (const Block& page :
         {ImageSizePage(instance), PrintOptionsPage(instance), ImageQualityPage(instance)})
        if (!WriteBlock(ParameterPageBlock(), out) || !WriteBlock(page, out)) return;
    if (instance.sharpness == kUserDefinedSharpness)
        if (!WriteBlock(SharpnessBlock(), out) || !WriteBlock(SharpnessDataBlock(instance), out))
            return;
    if (!WriteBlock(LookupTablesBlock(), out)) return;
    ULONG size = 0;
    const void* tables =
        EngFindResource(instance.resourceModule, kLookupTablesId, kLookupTablesType, &size);
    if (!tables || size < wire::kLookupTablesBytes) return;
    out.Write(tables, wire::kLookupTablesBytes);
}

void WriteBlockBand(const DeviceInstance& instance, const BandImage& band, LONG x, LONG y,
                    StreamOutput& out) {
    if (!WriteBlock(BandBlock(instance, x, y, band.width, band.height), out)) return;
    const bool grey = instance.printMethod == 1;
    const bool mirrored = instance.halfTurnActive == 1;
    bool written;
    if (grey) {
        const PlaneTurn turn = mirrored ? PlaneTurn::Half : PlaneTurn::None;
        LineBuffer line(PlaneScratchBytes(band, turn));
        written =
            line && WritePlaneLines(band, kGreyPlane, turn, nullptr, line.Data(), line.Size(), out);
    } else {
        written = mirrored ? WriteMirroredColorLines(band, out) : WriteColorLines(band, out);
    }
    if (!written) return;
    const unsigned long long length = static_cast<unsigned long long>(band.width) *
                                      static_cast<unsigned long long>(band.height) * (grey ? 1 : 3);
    if (const auto padding = static_cast<DWORD>(wire::block::PaddingAfter(length)); padding != 0)
        out.Write(kZeroBlock.data(), padding);
}

void WriteBlockPageEnd(StreamOutput& out) {
    if (!WriteBlock(PrintBlock(), out)) return;
    for (std::size_t i = 0; i < wire::block::kTrailingZeroBlocks; ++i)
        if (!WriteBlock(kZeroBlock, out)) return;
}

}  // namespace luma::render
