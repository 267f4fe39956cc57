// The cutting fields of the settings record as one group: margin cut and the
// multi-cut division. In the record they lie in two places (marginCut near
// the start of the private part, the division near its end); the pages edit
// them together.
#pragma once

#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::settings {

struct CutSettings {
    SHORT marginCut = 0;     // 1 on, 0 off, -1 the model has no margin cut
    SHORT cutCount = 0;      // 0 = the print is not divided
    SHORT cutPosition1 = 0;  // tenths of a millimetre, cumulative
    SHORT cutPosition2 = 0;
    SHORT cutPosition3 = 0;
    SHORT multiCutSelection = 0;  // 0 none, 1 and 2 presets, negative: custom (minus the cuts)

    friend bool operator==(const CutSettings&, const CutSettings&) = default;
};

// A custom division without margin cut and selection: what the Custom cut
// dialog edits and the Options page remembers. cutCount 0 means empty.
struct CustomCut {
    SHORT cutCount = 0;
    SHORT cutPosition1 = 0;
    SHORT cutPosition2 = 0;
    SHORT cutPosition3 = 0;

    friend bool operator==(const CustomCut&, const CustomCut&) = default;
};

inline CutSettings ReadCutSettings(const PrivateDevMode& record) {
    return {record.marginCut,    record.cutCount,     record.cutPosition1,
            record.cutPosition2, record.cutPosition3, record.multiCutSelection};
}

inline void WriteCutSettings(PrivateDevMode& record, const CutSettings& cuts) {
    record.marginCut = cuts.marginCut;
    record.cutCount = cuts.cutCount;
    record.cutPosition1 = cuts.cutPosition1;
    record.cutPosition2 = cuts.cutPosition2;
    record.cutPosition3 = cuts.cutPosition3;
    record.multiCutSelection = cuts.multiCutSelection;
}

}  // namespace luma::settings
