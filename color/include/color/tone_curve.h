// Stored tone curves: one curve of 516 bytes and the set of four (Red, Green,
// Blue, All) of 2067 bytes. They travel inside the settings record and the
// colour-adjust file, so their bytes are fixed: byte-packed, no padding.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::color {

// How a curve's table is formed from its stored points.
enum CurveKind : BYTE {
    SinglePoint = 0,  // power curve through (pointInput, pointOutput)
    MultiPoint = 1,   // line through two points, natural cubic spline through more
};

// Channel indices, the same in the stored set, the engine and the editor's list.
inline constexpr int kRed = 0;
inline constexpr int kGreen = 1;
inline constexpr int kBlue = 2;
inline constexpr int kAll = 3;
inline constexpr int kCurveCount = 4;

inline constexpr int kPointSlots = 256;

#pragma pack(push, 1)
struct ToneCurve {
    BYTE kind;        // CurveKind; every value but MultiPoint builds a power curve
    BYTE pointInput;  // the single point
    BYTE pointOutput;
    BYTE count;  // valid entries of inputs/outputs
    BYTE inputs[kPointSlots];
    BYTE outputs[kPointSlots];
};

struct ToneCurveSet {
    BYTE adjust;     // 1: the curves are applied
    BYTE eachColor;  // 1: Red/Green/Blue per channel; 0: the All curve for every channel
    BYTE channel;    // channel last chosen in the curve editor
    ToneCurve curves[kCurveCount];
};
#pragma pack(pop)

static_assert(sizeof(ToneCurve) == 516);
static_assert(offsetof(ToneCurve, kind) == 0);
static_assert(offsetof(ToneCurve, pointInput) == 1);
static_assert(offsetof(ToneCurve, pointOutput) == 2);
static_assert(offsetof(ToneCurve, count) == 3);
static_assert(offsetof(ToneCurve, inputs) == 4);
static_assert(offsetof(ToneCurve, outputs) == 260);

static_assert(sizeof(ToneCurveSet) == 2067);
static_assert(offsetof(ToneCurveSet, adjust) == 0);
static_assert(offsetof(ToneCurveSet, eachColor) == 1);
static_assert(offsetof(ToneCurveSet, channel) == 2);
static_assert(offsetof(ToneCurveSet, curves) == 3);
static_assert(offsetof(ToneCurveSet, curves) + 3 * sizeof(ToneCurve) == 1551);

// The default curve: MultiPoint through (0, 0) and (255, 255), single point
// (128, 128), unused inputs 0 and unused outputs 255. Its table is the identity.
void ResetToneCurve(ToneCurve& curve);

// The default set: switched off, the All curve for every channel, four default curves.
void ResetToneCurveSet(ToneCurveSet& set);

}  // namespace luma::color
