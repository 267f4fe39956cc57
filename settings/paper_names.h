// The papers by the codes the driver's tables give them and the short names
// the program's options and record dumps use: the same text the driver's
// string table holds for each (string id paper code - 228, in every
// language). Which papers a model offers its model record says.
#pragma once

#include <array>
#include <string_view>

#include "platform/types.h"

namespace luma::settings {

inline constexpr int kPaperNameIdOffset = -228;
constexpr int PaperNameId(int paperCode) { return paperCode + kPaperNameIdOffset; }

struct PaperName {
    SHORT code;
    const char* name;
};
inline constexpr std::array<PaperName, 5> kPaperNames{{
    {292, "M"},
    {293, "L"},
    {294, "W"},
    {295, "X"},
    {296, "Postcard"},
}};

// The name of the paper with `code`; null when no paper has it.
constexpr const char* PaperNameOf(long code) {
    for (const auto& paper : kPaperNames)
        if (paper.code == code) return paper.name;
    return nullptr;
}

// The code of the paper named `name` (exactly); 0 when none is.
constexpr SHORT PaperCodeOf(std::string_view name) {
    for (const auto& paper : kPaperNames)
        if (name == paper.name) return paper.code;
    return 0;
}

}  // namespace luma::settings
