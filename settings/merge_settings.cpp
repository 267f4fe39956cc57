/*
 * Takes the usable parts of a caller's settings record over into a working record, then brings the
 * dependent fields back in line. Header fields are read within the bytes the caller has; a full
 * record with the driver's own header and the same model number also yields paper, scale,
 * resolution and private options. Paper is merged before resolution, because resolutions are
 * looked up in the table of the paper just chosen, and RecomputePaperFields runs last because it
 * reads both results.
 */
#include "settings/merge_settings.h"

#include <cstring>
#include <optional>

#include "settings/eng_record_loaders.h"
#include "settings/recompute_paper_fields.h"

namespace luma::settings {
namespace {

// Reads a header field of the incoming record only when the caller has it.
template <typename T>
std::optional<T> FieldAt(const DEVMODEW* incoming, std::size_t bytes, std::size_t offset) {
    // The whole field must fit: a SHORT at offset 76 needs 78 bytes, so a 77-byte record yields
    // nothing.
    if (!incoming || offset + sizeof(T) > bytes) return std::nullopt;
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(incoming) + offset, sizeof value);
    return value;
}

// Only papers the model lists can be chosen; without a match the working record keeps its paper.
// The public size and the private code are set together so that they name the same paper.
void MergePaper(DriverDevMode& w, const DriverDevMode& r, const ModelRecord& model) {
    for (std::size_t i = 0; i < model.PaperCount(); ++i) {
        const SHORT code = model.PaperCode(i);
        const auto paper = LoadPaperRecord(code);
        if (paper && paper->Code() == r.dmPublic.dmPaperSize) {
            w.dmPublic.dmPaperSize = r.dmPublic.dmPaperSize;
            w.dmPrivate.paperCode = code;
        }
    }
}

// The x resolution decides; y only narrows the choice when the record says
// it carries one. Without a full match the last entry whose x matched wins.
void MergeResolution(DriverDevMode& w, const DriverDevMode& r, DWORD fields) {
    const auto paper = LoadPaperRecord(w.dmPrivate.paperCode);
    // Nothing is lost by returning quietly: RecomputePaperFields loads the same paper code later
    // and reports the failure.
    if (!paper) return;
    const SHORT x = r.dmPublic.dmPrintQuality;
    int found = -1;
    for (std::size_t i = 0; i < paper->EntryCount(); ++i) {
        const ResolutionEntry entry = paper->Entry(i);
        if (entry.xResolution != x) continue;
        found = static_cast<int>(i);
        if (fields & DM_YRESOLUTION) {
            if (entry.yResolution == r.dmPublic.dmYResolution) {
                w.dmPublic.dmPrintQuality = x;
                w.dmPublic.dmYResolution = r.dmPublic.dmYResolution;
                return;
            }
        } else {
            w.dmPublic.dmPrintQuality = x;
            w.dmPublic.dmYResolution = entry.yResolution;
            return;
        }
    }
    // Asked for 300 x 1200 with entries 300 x 300 and 300 x 600, the loop ends with found = 1 and
    // 300 x 600 is taken. With no x match the old resolution stays, and the recompute falls back
    // to the paper's first entry if it does not fit.
    if (found >= 0) {
        const ResolutionEntry entry = paper->Entry(static_cast<std::size_t>(found));
        w.dmPublic.dmPrintQuality = entry.xResolution;
        w.dmPublic.dmYResolution = entry.yResolution;
    }
}

// The printer options are only carried to the printer, which checks them itself.
void CopyPrivateSettings(PrivateDevMode& w, const PrivateDevMode& r) {
    // Model number, paper code and the fields that RecomputePaperFields derives are left out here,
    // so an incoming record cannot set them directly.
    w.marginCut = r.marginCut;
    w.sharpness = r.sharpness;
    w.sharpnessCoefficient = r.sharpnessCoefficient;
    w.sharpnessOffset = r.sharpnessOffset;
    w.density = r.density;
    w.printingMode = r.printingMode;
    w.commandSet = r.commandSet;
    w.printMethod = r.printMethod;
    w.methodOption = r.methodOption;
    w.cutCount = r.cutCount;
    w.cutPosition1 = r.cutPosition1;
    w.cutPosition2 = r.cutPosition2;
    w.cutPosition3 = r.cutPosition3;
    w.multiCutSelection = r.multiCutSelection;
    w.continuousPrint = r.continuousPrint;
    std::memcpy(w.colorAdjust, r.colorAdjust, sizeof w.colorAdjust);
    std::memcpy(w.toneCurves, r.toneCurves, sizeof w.toneCurves);
}

}  // namespace

BOOL MergeSettings(DriverDevMode& w, const DEVMODEW* incoming, std::size_t incomingBytes) {
    const auto model = LoadModelRecord(w.dmPrivate.modelNumber);
    // A record too short for dmFields counts as having no field set, which switches off each merge
    // below that tests a flag.
    const DWORD fields =
        FieldAt<DWORD>(incoming, incomingBytes, offsetof(DEVMODEW, dmFields)).value_or(0);

    if (incoming && incomingBytes >= kRecordSize && HasOwnHeader(*incoming)) {
        // The caller has the whole record: it can be read as one. Copied out
        // first, since the incoming record may be the caller's own buffer.
        DriverDevMode r;
        std::memcpy(&r, incoming, sizeof r);
        // Paper lists and options belong to a model, so a record of another model gives at most
        // its orientation and copies.
        if (r.dmPrivate.modelNumber == w.dmPrivate.modelNumber) {
            if ((fields & DM_PAPERSIZE) && model) MergePaper(w, r, *model);
            if (fields & DM_SCALE) w.dmPublic.dmScale = r.dmPublic.dmScale;
            if (fields & DM_PRINTQUALITY) MergeResolution(w, r, fields);
            CopyPrivateSettings(w.dmPrivate, r.dmPrivate);
        }
    }

    if (fields & DM_ORIENTATION) {
        const auto orientation =
            FieldAt<SHORT>(incoming, incomingBytes, offsetof(DEVMODEW, dmOrientation));
        // An empty optional equals neither constant, so the dereference below is only reached with
        // a value.
        if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)
            w.dmPublic.dmOrientation = *orientation;
    }
    if ((fields & DM_COPIES) && model) {
        const auto copies = FieldAt<SHORT>(incoming, incomingBytes, offsetof(DEVMODEW, dmCopies));
        if (copies && *copies >= 1 && *copies <= model->MaxCopies()) w.dmPublic.dmCopies = *copies;
    }

    // These three are set whatever the caller asked for, even when nothing was merged.
    w.dmPublic.dmDefaultSource = 1;
    w.dmPublic.dmColor = DMCOLOR_COLOR;
    w.dmPublic.dmTTOption = DMTT_BITMAP;
    return RecomputePaperFields(w);
}

}  // namespace luma::settings
