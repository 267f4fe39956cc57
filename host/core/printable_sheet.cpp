/*
 * Walks the driver's model and paper tables anew on each call and keeps a running maximum for each
 * dimension.
 */
#include "host/core/printable_sheet.h"

#include <algorithm>

#include "host/core/devmode_defaults.h"
#include "settings/eng_record_loaders.h"

namespace luma::host {

PrintableSheet LargestPrintableSheet() {
    PrintableSheet largest;
    // Models are numbered from 1 up to the first one the tables lack.
    for (int modelNumber = 1;; ++modelNumber) {
        const auto model =
            luma::settings::EngModelRecordLoader(RenderResourceModule(), modelNumber).Record();
        if (!model) break;
        for (std::size_t i = 0; i < model->PaperCount(); ++i) {
            const auto paper = luma::settings::LoadPaperRecord(model->PaperCode(i));
            if (!paper) continue;
            // The two maxima are independent: papers of 1000 x 2000 and 1500 x 1200 dots give 1500
            // x 2000, which need not be the size of one paper.
            largest.headDots = std::max<long>(largest.headDots, paper->HeadWidthDots());
            largest.feedDots = std::max<long>(largest.feedDots, paper->FeedLengthDots());
        }
    }
    return largest;
}

}  // namespace luma::host
