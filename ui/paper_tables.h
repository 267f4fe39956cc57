// The model's papers as the capability answers walk them: in the model
// record's order, each with its paper record.
#pragma once

#include <optional>
#include <vector>

#include "platform/types.h"

namespace luma::ui {

struct ResolutionChoice {
    LONG x = 0;
    LONG y = 0;
};

struct PaperFacts {
    SHORT code = 0;           // the paper record's code word (the dmPaperSize value)
    LONG widthTenthsMm = 0;   // paper word 1 x 10
    LONG lengthTenthsMm = 0;  // paper word 2 x 10
    std::vector<ResolutionChoice> resolutions;
};

struct ModelFacts {
    SHORT maximumCopies = 0;
    std::vector<PaperFacts> papers;  // in the model's order; the first is the default paper
};

// Nothing when the model record, or a paper record it names, is missing.
std::optional<ModelFacts> LoadModelFacts(SHORT modelNumber);
// Nothing when the model record is missing.
std::optional<SHORT> LoadMaximumCopies(SHORT modelNumber);

}  // namespace luma::ui
