/*
 * Turns a cut choice for one paper row into a division: a preset is read from a table, a custom
 * one is checked part by part and then turned into positions. Both give nullopt when the row or
 * the choice is out of range.
 */
#include "cut_tables.h"

namespace lumaui {

std::optional<CutDivision> PresetDivision(int paperIndex, int presetCount, int selection) {
    if (paperIndex < 0 || paperIndex >= kCutPaperRows || selection < 1 || selection > presetCount ||
        selection > 2)
        return std::nullopt;
    return kPresetDivisions[paperIndex][selection - 1];
}

std::optional<CutDivision> CustomDivision(int paperIndex, int maxCuts, const std::array<SHORT, 3>& widths,
                                          int cuts, int* failedPart) {
    if (failedPart) *failedPart = 0;
    if (paperIndex < 0 || paperIndex >= kCutPaperRows || cuts < 1 || cuts > maxCuts || cuts > 3)
        return std::nullopt;
    const auto& limits = kCustomCutLimits[paperIndex][cuts - 1];
    int sum = 0;
    for (int part = 0; part < cuts; ++part) {
        int width = widths[part];
        // The limit bounds where the part ends, not its width: with a limit of 100 and 60 already
        // used, at most 40 is left.
        if (width < kSmallestCutPart || width > limits[part] - sum) {
            if (failedPart) *failedPart = part;
            return std::nullopt;
        }
        sum += width;
    }
    // Positions are running sums, so widths a and b give a and a + b; unused places stay -1.
    CutDivision division{static_cast<SHORT>(cuts), {-1, -1, -1}};
    sum = 0;
    for (int part = 0; part < cuts; ++part) {
        sum += widths[part];
        division.positions[part] = static_cast<SHORT>(sum);
    }
    return division;
}

}  // namespace lumaui
