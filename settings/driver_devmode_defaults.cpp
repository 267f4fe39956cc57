#include <cstring>

#include "settings/driver_devmode.h"

namespace luma::settings {
namespace {

// One stored curve: kind, single point, point count, then 256 inputs and 256
// outputs. Unused inputs are 0 and unused outputs 255, which is what the curve
// editor leaves behind, so a reset curve compares equal to an untouched one.
constexpr std::size_t kToneCurveSize = 516;
constexpr std::size_t kToneCurveSetHeader = 3;
constexpr std::size_t kCurveCount = 4;
static_assert(kToneCurveSetHeader + kCurveCount * kToneCurveSize == kToneCurveSetSize);

void WriteDefaultCurve(BYTE* curve) {
    curve[0] = 1;    // a curve through its points
    curve[1] = 128;  // the single point, kept for a switch to a power curve
    curve[2] = 128;
    curve[3] = 2;  // two points: (0, 0) and (255, 255)
    BYTE* inputs = curve + 4;
    BYTE* outputs = curve + 4 + 256;
    std::memset(inputs, 0, 256);
    inputs[1] = 255;
    std::memset(outputs, 255, 256);
    outputs[0] = 0;
}

}  // namespace

void WriteDefaultToneCurves(BYTE (&toneCurves)[kToneCurveSetSize]) {
    toneCurves[0] = 0;  // curves not applied
    toneCurves[1] = 0;  // all channels through the common curve
    toneCurves[2] = 0;  // red was the last channel edited
    for (std::size_t k = 0; k < kCurveCount; ++k)
        WriteDefaultCurve(toneCurves + kToneCurveSetHeader + k * kToneCurveSize);
}

void WriteDefaultColorAdjust(BYTE (&colorAdjust)[kColorAdjustSize]) {
    std::memset(colorAdjust, 0, kColorAdjustSize);
    colorAdjust[1] = 1;  // the three "Same" boxes start checked
    colorAdjust[2] = 1;
    colorAdjust[3] = 1;
}

void WriteFixedDefaults(DriverDevMode& record) {
    std::memset(&record, 0, sizeof record);
    DEVMODEW& dm = record.dmPublic;
    dm.dmSpecVersion = kSpecVersion;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = kPublicSize;
    dm.dmDriverExtra = kPrivateSize;
    dm.dmFields = kDefaultFields;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = 1;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmTTOption = DMTT_BITMAP;
    record.dmPrivate.sharpness = 1;
    WriteDefaultToneCurves(record.dmPrivate.toneCurves);
    WriteDefaultColorAdjust(record.dmPrivate.colorAdjust);
}

}  // namespace luma::settings
