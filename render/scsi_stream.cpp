/*
 * Turns an instance's settings and its bands into the SCSI byte stream: a setup record at page
 * start, then for each band one window and its dots per plane, then the closing commands. Within
 * each function a write is sent only if the one before it succeeded; a failed write is not
 * returned to the caller but stays in the output's latch. The window's coordinates and the order
 * of the dots both follow from the turn flags and must agree.
 */
#include "render/scsi_stream.h"

#include <algorithm>
#include <cstring>

#include "render/line_buffer.h"
#include "render/plane_lines.h"
#include "settings/driver_devmode.h"

namespace luma::render {
namespace {

// Keeps the low bits without clamping: 65536 becomes 0 and -1 becomes 65535.
WORD Low16(LONG v) { return static_cast<WORD>(static_cast<DWORD>(v) & 0xFFFF); }

// Scratch for a quarter turn: as many columns as fit in 32 KiB, so that the
// tile stays in the processor's nearest cache and the plug-in's heap small.
constexpr SIZE_T kQuarterTurnScratch = 32 * 1024;

}  // namespace

PageSetupRecord MakePageSetupRecord(const DeviceInstance& d) {
    // Zeroing first supplies the name's terminator and padding, as only the text itself is copied.
    PageSetupRecord r{};
    const std::size_t nameLength = strnlen(d.modelName, sizeof d.modelName - 1);
    std::memcpy(r.modelName, d.modelName, nameLength);
    r.copies = Low16(d.copies);
    r.pageWidth = Low16(d.horzRes);
    r.pageHeight = Low16(d.vertRes);
    r.headWidthDots = Low16(d.headWidthDots);
    r.feedLengthDots = Low16(d.feedLengthDots);
    r.quarterTurn = Low16(d.quarterTurn);
    r.resolutionCode = Low16(d.resolutionCode);
    r.sharpness = Low16(d.sharpness);
    r.sharpnessCoefficient = Low16(d.sharpnessCoefficient);
    r.sharpnessOffset = Low16(d.sharpnessOffset);
    r.density = Low16(d.density);
    r.marginCut = Low16(d.marginCut);
    r.printMethod = Low16(d.printMethod);
    r.methodOption = Low16(d.methodOption);
    r.presetCutCount = Low16(d.presetCutCount);
    r.customCutLimit = Low16(d.customCutLimit);
    r.cutCount = Low16(d.cutCount);
    r.cutPosition1 = Low16(d.cutPosition1);
    r.cutPosition2 = Low16(d.cutPosition2);
    r.cutPosition3 = Low16(d.cutPosition3);
    r.printingMode = Low16(d.printingMode);
    r.continuousPrint = Low16(d.continuousPrint);
    return r;
}

// With vertRes 1000, a band at (0, 200) of 600 x 100 dots gets x 700 to 800, y 0 to 600 for a
// quarter turn, and x 0 to 600, y 700 to 800 for a half turn. The quarter turn is tested first, as
// in WriteScsiBand.
BandWindow MakeBandWindow(const DeviceInstance& d, int plane, LONG x, LONG y, LONG w, LONG h) {
    const LONG H = d.vertRes;
    LONG x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    if (d.quarterTurn == 1) {
        x0 = H - h - y, y0 = x, x1 = H - y, y1 = x + w;
    } else if (d.halfTurnActive == 1) {
        x0 = x, y0 = H - h - y, x1 = x + w, y1 = H - y;
    }
    return BandWindow{Low16(plane), Low16(x0), Low16(y0), Low16(x1), Low16(y1)};
}

// A band for which this is true must not be coloured in place as well, or the tables would apply
// twice. Grey is left out because WritePlaneLines uses no table for it.
bool ScsiPlanesCarryTheColor(const DeviceInstance& d) {
    return d.commandSet == luma::settings::CommandSetScsi && d.printMethod != 1 &&
           d.colorTables.active && PlanesColoredOnTheWay();
}

void WriteScsiPageStart(const DeviceInstance& instance, StreamOutput& out) {
    const PageSetupRecord record = MakePageSetupRecord(instance);
    if (out.Write(wire::scsi::kPageSetup, sizeof wire::scsi::kPageSetup) &&
        out.Write(wire::scsi::kPageSetupLength, sizeof wire::scsi::kPageSetupLength))
        out.Write(&record, sizeof record);
}

void WriteScsiBand(const DeviceInstance& instance, const BandImage& band, LONG x, LONG y,
                   StreamOutput& out) {
    // A page with both turns gets the quarter turn: it is the one its windows describe.
    const PlaneTurn turn = instance.quarterTurn == 1      ? PlaneTurn::Quarter
                           : instance.halfTurnActive == 1 ? PlaneTurn::Half
                                                          : PlaneTurn::None;
    const bool grey = instance.printMethod == 1;
    const SIZE_T needed = PlaneScratchBytes(band, turn);
    // A quarter turn needs room for at least one column. For 312 rows, 32 KiB holds 105 columns,
    // which ColumnLines cuts to 64 when the wide kernels run; a column taller than 32768 dots gets
    // its full height instead.
    LineBuffer scratch(turn == PlaneTurn::Quarter ? std::max(needed, kQuarterTurnScratch) : needed);
    if (!scratch) return;
    const bool colored = ScsiPlanesCarryTheColor(instance);
    const BYTE* const tables[3] = {instance.colorTables.red, instance.colorTables.green,
                                   instance.colorTables.blue};
    // Grey makes a single pass under plane number 1, while kGreyPlane selects its bytes.
    const int first = 1, last = grey ? 1 : 3;
    for (int plane = first; plane <= last; ++plane) {
        const BandWindow window = MakeBandWindow(instance, plane, x, y, band.width, band.height);
        if (!out.Write(wire::scsi::kBandWindowCommand, sizeof wire::scsi::kBandWindowCommand) ||
            !out.Write(&window, sizeof window))
            return;
        if (!WritePlaneLines(band, grey ? kGreyPlane : plane, turn,
                             colored ? tables[plane - 1] : nullptr, scratch.Data(), scratch.Size(),
                             out))
            return;
    }
}

void WriteScsiPageEnd(StreamOutput& out) {
    if (out.Write(wire::scsi::kEndOfBands, sizeof wire::scsi::kEndOfBands))
        out.Write(wire::scsi::kPrint, sizeof wire::scsi::kPrint);
}

}  // namespace luma::render
