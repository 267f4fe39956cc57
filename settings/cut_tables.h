// The cutting tables of the Options page and the Custom cut dialog, by the
// paper's position in the model's list (0 M, 1 L, 2 W, 3 X, 4 Postcard).
// All lengths are tenths of a millimetre; -1 marks an unused position. The
// pages and the host's print options both divide the paper with them.
#pragma once

#include <array>
#include <optional>

#include "platform/types.h"

namespace luma::settings {

struct CutDivision {
    SHORT cutCount;
    std::array<SHORT, 3> positions;  // cumulative from the start of the paper
};

inline constexpr int kCutPaperRows = 4;  // Postcard offers no division

// Preset divisions: "2 parts" (entry 1) and "3 parts" (entry 2) of the
// multi-cut list, as far as the paper's record offers them (its preset count):
// M offers none and L only "2 parts", so row M and L's second entry are never
// reached and stand only to keep the rows alike.
inline constexpr std::array<std::array<CutDivision, 2>, kCutPaperRows> kPresetDivisions{{
    {{{0, {-1, -1, -1}}, {2, {-1, -1, -1}}}},
    {{{1, {510, -1, -1}}, {2, {-1, -1, -1}}}},
    {{{2, {1020, 1270, -1}}, {2, {763, 1527, -1}}}},
    {{{1, {890, -1, -1}}, {2, {593, 1187, -1}}}},
}};

// The custom division "Custom..." starts from when nothing was chosen before.
inline constexpr std::array<CutDivision, kCutPaperRows> kFirstCustomDivision{{
    {1, {640, -1, -1}},
    {1, {510, -1, -1}},
    {1, {1020, -1, -1}},
    {1, {890, -1, -1}},
}};

// Paper lengths as the Custom cut dialog divides them.
inline constexpr std::array<SHORT, kCutPaperRows> kCutPaperLength{890, 1020, 2290, 1780};

// Largest cumulative position after each entered part, by number of cuts.
inline constexpr std::array<std::array<std::array<SHORT, 3>, 3>, kCutPaperRows> kCustomCutLimits{{
    {{{640, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
    {{{770, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
    {{{2290, -1, -1}, {1790, 2040, -1}, {1540, 1790, 2040}}},
    {{{1530, -1, -1}, {1280, 1530, -1}, {1030, 1280, 1530}}},
}};

inline constexpr SHORT kSmallestCutPart = 250;

// The preset `selection` (1 "2 parts", 2 "3 parts") of the paper at
// `paperIndex`, when that paper offers it (`presetCount` from its record).
inline std::optional<CutDivision> PresetDivision(int paperIndex, int presetCount, int selection) {
    if (paperIndex < 0 || paperIndex >= kCutPaperRows || selection < 1 || selection > presetCount ||
        selection > 2)
        return std::nullopt;
    return kPresetDivisions[paperIndex][selection - 1];
}

// Checks custom part widths (a, b, c; as many as cuts) as the Custom cut
// dialog's OK does: the cumulative positions, or nothing with the 0-based
// index of the first width that fails in `failedPart`.
inline std::optional<CutDivision> CustomDivision(int paperIndex, int maxCuts,
                                                 const std::array<SHORT, 3>& widths, int cuts,
                                                 int* failedPart) {
    if (failedPart) *failedPart = 0;
    if (paperIndex < 0 || paperIndex >= kCutPaperRows || cuts < 1 || cuts > maxCuts || cuts > 3)
        return std::nullopt;
    const auto& limits = kCustomCutLimits[paperIndex][cuts - 1];
    int sum = 0;
    for (int part = 0; part < cuts; ++part) {
        int width = widths[part];
        if (width < kSmallestCutPart || width > limits[part] - sum) {
            if (failedPart) *failedPart = part;
            return std::nullopt;
        }
        sum += width;
    }
    CutDivision division{static_cast<SHORT>(cuts), {-1, -1, -1}};
    sum = 0;
    for (int part = 0; part < cuts; ++part) {
        sum += widths[part];
        division.positions[part] = static_cast<SHORT>(sum);
    }
    return division;
}

}  // namespace luma::settings
