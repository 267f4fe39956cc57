// Settings records from outside (a job's record, a printer's stored record, a
// record file) through the merge, the defaults and the recompute: no read past
// the bytes given, and the merged record is always consistent with the tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/resource.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/eng_record_loaders.h"
#include "settings/find_resolution_entry.h"
#include "settings/load_defaults.h"
#include "settings/merge_settings.h"
#include "settings/recompute_paper_fields.h"
#include "settings/string_block.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace {

using namespace luma::settings;

// Traps instead of using assert, so the checks also stop the run in builds with NDEBUG.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Opens the printer whose name equals the driver name; the caller must close the handle. The first
// call also loads the settings module and adds both printers, which then stay for the life of the
// process.
HANDLE Printer(const std::u16string& driver) {
    static bool added = false;
    auto& spooler = luma::spooler::Spooler::Instance();
    if (!added) {
        SetSettingsModule(LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender.so"));
        for (const char16_t* d : {u"VELDRAN LUMETRA-DX(SCSI)", u"VELDRAN LUMETRA-DX(LPT/USB)"}) {
            luma::spooler::PrinterRecord p;
            p.name = d;
            p.driverName = d;
            spooler.AddPrinter(p);
        }
        added = true;
    }
    std::u16string name = driver;
    HANDLE h = nullptr;
    OpenPrinterW(name.data(), &h, nullptr);
    return h;
}

// What every merge must leave behind, whatever came in.
void RequireConsistent(const DriverDevMode& w) {
    // The model comes from the merged record itself, so a model number without a record fails
    // here, before its paper list and copy limit are used.
    const auto model = LoadModelRecord(w.dmPrivate.modelNumber);
    Require(model.has_value());
    bool listed = false;
    for (std::size_t i = 0; i < model->PaperCount(); ++i)
        listed |= model->PaperCode(i) == w.dmPrivate.paperCode;
    Require(listed);
    const auto paper = LoadPaperRecord(w.dmPrivate.paperCode);
    Require(paper && paper->Code() == w.dmPublic.dmPaperSize);
    // Quality and Y resolution are checked as a pair against this paper's own entries; each being
    // valid with some other value is not enough.
    Require(FindResolutionEntry(*paper, w.dmPublic.dmPrintQuality, w.dmPublic.dmYResolution) >= 0);
    Require(w.dmPublic.dmOrientation == 1 || w.dmPublic.dmOrientation == 2);
    Require(w.dmPublic.dmCopies >= 1 && w.dmPublic.dmCopies <= model->MaxCopies());
    Require(w.dmPublic.dmDefaultSource == 1 && w.dmPublic.dmColor == 2 &&
            w.dmPublic.dmTTOption == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Bit 0 picks the printer and the next two bits the path. Mode 5 is the LPT/USB printer with
    // (5 >> 1) % 4 = 2, the recompute.
    const std::uint8_t mode = data[0];
    // An exact-size copy, so that any read past the caller's bytes is caught.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    // Empty input is passed as a null record with size 0, because data() of an empty vector need
    // not be null.
    const void* record = bytes.empty() ? nullptr : bytes.data();
    HANDLE printer =
        Printer((mode & 1) ? u"VELDRAN LUMETRA-DX(LPT/USB)" : u"VELDRAN LUMETRA-DX(SCSI)");

    switch ((mode >> 1) % 4) {
        case 0: {  // a job's record merged into fresh defaults
            DriverDevMode w;
            Require(LoadDefaults(w, printer));
            // The merge must succeed for whatever bytes come in, null and truncated records
            // included; a refusal counts as a failure here.
            Require(MergeSettings(w, static_cast<const DEVMODEW*>(record), bytes.size()));
            RequireConsistent(w);
            break;
        }
        case 1: {  // the printer's stored record
            auto& spooler = luma::spooler::Spooler::Instance();
            const std::u16string name =
                (mode & 1) ? u"VELDRAN LUMETRA-DX(LPT/USB)" : u"VELDRAN LUMETRA-DX(SCSI)";
            spooler.SetPrinterDevMode(name, bytes);
            DriverDevMode w;
            // Here a refusal is allowed, as the stored bytes may be anything; only a merge that
            // succeeds is checked.
            if (LoadDefaults(w, printer)) {
                // A separate copy, so that the merge does not read from the record it is writing.
                // The size covers the private part after dmPublic as well.
                DriverDevMode incoming = w;
                if (MergeSettings(w, &incoming.dmPublic, sizeof incoming)) RequireConsistent(w);
            }
            // The printer outlives this input. Without this reset, the stored bytes would still be
            // there for a later case 0, which requires LoadDefaults to succeed.
            spooler.SetPrinterDevMode(name, {});
            break;
        }
        case 2: {  // any 2368 bytes recomputed
            if (bytes.size() < sizeof(DriverDevMode)) break;
            DriverDevMode w;
            std::memcpy(&w, bytes.data(), sizeof w);
            const DriverDevMode before = w;
            // A refused recompute must leave the record byte for byte as it was, with no half-made
            // changes.
            if (!RecomputePaperFields(w)) Require(std::memcmp(&w, &before, sizeof w) == 0);
            break;
        }
        case 3: {  // a string block
            // The remaining mode bits give the string number, 0 to 31: mode 30 selects this case
            // and string 3.
            const auto entry = FindStringInBlock(record, bytes.size(), mode >> 3);
            if (entry) {
                const auto* begin = static_cast<const std::uint8_t*>(record);
                // Each unit is two bytes, so the whole string, not just its start, must lie inside
                // the block. Finding nothing is a valid result.
                Require(entry->units >= begin &&
                        entry->units + entry->count * 2 <= begin + bytes.size());
            }
            break;
        }
    }
    ClosePrinter(printer);
    return 0;
}
