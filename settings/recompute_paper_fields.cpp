/*
 * Derives page size, offsets, cut limits and resolution code from the paper table, using the
 * orientation and resolution already in the record. Both failure checks come before the first
 * write, so a failed call changes nothing.
 */
#include "settings/recompute_paper_fields.h"

#include "platform/error.h"
#include "settings/eng_record_loaders.h"
#include "settings/find_resolution_entry.h"

namespace luma::settings {
namespace {
// Lengths in the public header are 16-bit tenths of a millimetre.
SHORT Tenths(SHORT millimetres) { return static_cast<SHORT>(millimetres * 10); }
}  // namespace

BOOL RecomputePaperFields(DriverDevMode& record) {
    DEVMODEW& dm = record.dmPublic;
    PrivateDevMode& p = record.dmPrivate;
    const auto paper = LoadPaperRecord(p.paperCode);
    if (!paper || paper->EntryCount() == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int index = FindResolutionEntry(*paper, dm.dmPrintQuality, dm.dmYResolution);
    // The first entry stands in for an unknown resolution, and its values are written back below.
    if (index == kNoResolutionEntry) index = 0;
    const ResolutionEntry entry = paper->Entry(static_cast<std::size_t>(index));
    dm.dmPrintQuality = entry.xResolution;
    dm.dmYResolution = entry.yResolution;

    // Entries hold portrait sizes, so landscape swaps them: 1112 x 1592 dots become 1592 x 1112.
    // Any orientation value other than portrait takes the landscape branch.
    if (dm.dmOrientation == DMORIENT_PORTRAIT) {
        p.pageWidthDots = entry.widthDots;
        p.pageHeightDots = entry.heightDots;
        p.physicalOffsetX = paper->PortraitOffsetX();
        p.physicalOffsetY = paper->PortraitOffsetY();
    } else {
        p.pageWidthDots = entry.heightDots;
        p.pageHeightDots = entry.widthDots;
        p.physicalOffsetX = paper->LandscapeOffsetX();
        p.physicalOffsetY = paper->LandscapeOffsetY();
    }
    p.portraitTurned = paper->PortraitTurned();
    dm.dmPaperWidth = Tenths(paper->WidthMm());
    dm.dmPaperLength = Tenths(paper->LengthMm());
    // The code counts entries from one in thousands: index 0 gives 1000, index 1 gives 2000.
    p.resolutionCode = static_cast<SHORT>((index + 1) * 1000);
    p.presetCutCount = paper->PresetCutCount();
    p.halfTurn = entry.halfTurn;
    p.customCutLimit = paper->CustomCutLimit();
    p.headWidthDots = paper->HeadWidthDots();
    p.feedLengthDots = paper->FeedLengthDots();
    return TRUE;
}

}  // namespace luma::settings
