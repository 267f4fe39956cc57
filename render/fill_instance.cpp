/*
 * Builds a device instance's state from one merged settings record. FillInstance opens the
 * defaults for the instance's module and printer, merges the job's record over them, then derives
 * the geometry, the copied settings, the model name and the colour tables. The order matters:
 * LoadModelName needs modelNumber and the colour tables need colorAdjust and toneCurves, all of
 * which CopySettings puts in the instance.
 */
#include "render/fill_instance.h"

#include <cstring>

#include "platform/engine.h"
#include "render/page_geometry.h"
#include "settings/eng_string_loader.h"
#include "settings/model_names.h"
#include "settings/settings_holder.h"

namespace luma::render {
namespace {

void LoadModelName(DeviceInstance& d) {
    std::memset(d.modelName, 0, sizeof d.modelName);
    luma::settings::EngStringLoader text(d.resourceModule);
    // A text that does not load leaves the name as the zeros set above, and filling goes on, since
    // the caller gets no result from here.
    if (!text.Load(luma::settings::ModelTextId(d.modelNumber)) || !text.Text()) return;
    ULONG written = 0;
    // The input size is in bytes and counts one character beyond Length(), for the terminator: a
    // Length() of 10 gives 22.
    EngUnicodeToMultiByteN(d.modelName, sizeof d.modelName, &written,
                           const_cast<PWSTR>(text.Text()),
                           static_cast<ULONG>((text.Length() + 1) * sizeof(WCHAR)));
}

}  // namespace

void CopySettings(const luma::settings::DriverDevMode& record, DeviceInstance& d) {
    const auto& p = record.dmPrivate;
    d.copies = record.dmPublic.dmCopies;
    d.headWidthDots = p.headWidthDots;
    d.feedLengthDots = p.feedLengthDots;
    d.resolutionCode = p.resolutionCode;
    d.modelNumber = p.modelNumber;
    d.marginCut = p.marginCut;
    d.sharpness = p.sharpness;
    d.sharpnessCoefficient = p.sharpnessCoefficient;
    d.sharpnessOffset = p.sharpnessOffset;
    d.density = p.density;
    d.printingMode = p.printingMode;
    d.commandSet = p.commandSet;
    d.printMethod = p.printMethod;
    d.methodOption = p.methodOption;
    d.halfTurn = p.halfTurn;
    d.presetCutCount = p.presetCutCount;
    // The colour settings are copied as raw bytes, so the build stops here if either pair of sizes
    // drifts apart.
    static_assert(sizeof d.toneCurves == sizeof p.toneCurves &&
                  sizeof d.colorAdjust == sizeof p.colorAdjust);
    std::memcpy(&d.toneCurves, p.toneCurves, sizeof d.toneCurves);
    std::memcpy(&d.colorAdjust, p.colorAdjust, sizeof d.colorAdjust);
    d.customCutLimit = p.customCutLimit;
    d.cutCount = p.cutCount;
    d.cutPosition1 = p.cutPosition1;
    d.cutPosition2 = p.cutPosition2;
    d.cutPosition3 = p.cutPosition3;
    d.continuousPrint = p.continuousPrint;
    // The half turn takes effect in landscape only: halfTurn 1 on a portrait job gives 0 here,
    // while d.halfTurn keeps the setting itself.
    d.halfTurnActive =
        (p.halfTurn == 1 && record.dmPublic.dmOrientation == DMORIENT_LANDSCAPE) ? 1 : 0;
}

BOOL FillInstance(DeviceInstance& d, const DEVMODEW* devMode) {
    d.signature = d.endSignature = kInstanceSignature;
    d.streamOk = 1;
    d.flags = 0;
    d.bandX = d.bandY = 0;

    luma::settings::SettingsHolder holder;
    if (!holder.OpenForHandle(static_cast<HMODULE>(d.resourceModule), d.printer) ||
        !holder.LoadDefaults())
        return FALSE;
    if (devMode)
        holder.Merge(devMode, static_cast<std::size_t>(devMode->dmSize) + devMode->dmDriverExtra);
    const luma::settings::DriverDevMode& record = *holder.Record();
    // Geometry comes first, so a refused record is never copied into the instance.
    if (!ComputePageGeometry(record, d)) return FALSE;
    CopySettings(record, d);
    LoadModelName(d);
    BuildBandColorTables(d.colorAdjust, d.toneCurves, d.resourceModule, d.colorTables);
    holder.Release();
    return TRUE;
}

}  // namespace luma::render
