// Point editing for the curve editor. Points stay in the stored byte arrays;
// the stored count is one byte, so a curve holds at most 255 points.
#include <cstring>

#include "color/color_engine.h"

namespace luma::color {

namespace {

constexpr int kMaxPoints = 255;

bool IsLevel(int value) { return value >= 0 && value <= 255; }

// Moves points [from, count) to start at `to`, inputs and outputs alike.
void MovePoints(ToneCurveWork& curve, int from, int to) {
    const int n = curve.count - from;
    if (n <= 0) {
        return;
    }
    // Source and destination overlap when points shift by one slot, so this has to be memmove, not
    // memcpy.
    std::memmove(curve.inputs + to, curve.inputs + from, static_cast<std::size_t>(n));
    std::memmove(curve.outputs + to, curve.outputs + from, static_cast<std::size_t>(n));
}

int FindInput(const ToneCurveWork& curve, int input) {
    for (int i = 0; i < curve.count; ++i) {
        if (curve.inputs[i] == input) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Keeps inputs strictly increasing, as the spline's division by input gaps needs. Adding 128 to
// inputs 0, 255 stops at i = 1, shifts 255 to slot 2 and makes the count 3. An existing input only
// gets a new output, which works even in a full curve.
bool ColorEngine::SetPoint(int channel, int input, int output) {
    ToneCurveWork* curve = Curve(channel);
    if (curve == nullptr || !IsLevel(input) || !IsLevel(output)) {
        return false;
    }
    int i = 0;
    while (i < curve->count && curve->inputs[i] < input) {
        ++i;
    }
    if (i < curve->count && curve->inputs[i] == input) {
        curve->outputs[i] = static_cast<BYTE>(output);
        return true;
    }
    if (curve->count >= kMaxPoints) {
        return false;
    }
    // MovePoints takes its end from count, so the shift comes before the count changes, here and
    // in both removals.
    MovePoints(*curve, i, i + 1);
    curve->inputs[i] = static_cast<BYTE>(input);
    curve->outputs[i] = static_cast<BYTE>(output);
    ++curve->count;
    return true;
}

void ColorEngine::RemovePoint(int channel, int input) {
    ToneCurveWork* curve = Curve(channel);
    if (curve == nullptr) {
        return;
    }
    const int i = FindInput(*curve, input);
    if (i < 0) {
        return;
    }
    MovePoints(*curve, i + 1, i);
    --curve->count;
}

// Both ends are inclusive. With inputs 0, 64, 128, 255 and the range 50..130, i is 1 and j is 3,
// so 255 moves to slot 1 and two points remain. A reversed range removes nothing.
void ColorEngine::RemovePointRange(int channel, int firstInput, int lastInput) {
    ToneCurveWork* curve = Curve(channel);
    if (curve == nullptr) {
        return;
    }
    int i = 0;
    while (i < curve->count && curve->inputs[i] < firstInput) {
        ++i;
    }
    int j = i;
    while (j < curve->count && curve->inputs[j] <= lastInput) {
        ++j;
    }
    if (j == i) {
        return;
    }
    MovePoints(*curve, j, i);
    curve->count = static_cast<BYTE>(curve->count - (j - i));
}

// Rewrites the point in its slot without sorting, so the caller must keep newInput strictly
// between the neighbouring inputs.
void ColorEngine::MovePoint(int channel, int oldInput, int newInput, int newOutput) {
    ToneCurveWork* curve = Curve(channel);
    if (curve == nullptr || !IsLevel(newInput) || !IsLevel(newOutput)) {
        return;
    }
    const int i = FindInput(*curve, oldInput);
    if (i < 0) {
        return;
    }
    curve->inputs[i] = static_cast<BYTE>(newInput);
    curve->outputs[i] = static_cast<BYTE>(newOutput);
}

// Gives an index, not an input value: the last point strictly below input. For inputs 0, 128, 255,
// input 128 gives 0, and input 0 gives no value.
std::optional<int> ColorEngine::LeftNeighbour(int channel, int input) const {
    const ToneCurveWork* curve = Curve(channel);
    if (curve == nullptr) {
        return std::nullopt;
    }
    int i = 0;
    while (i < curve->count && curve->inputs[i] < input) {
        ++i;
    }
    if (i == 0) {
        return std::nullopt;
    }
    return i - 1;
}

}  // namespace luma::color
