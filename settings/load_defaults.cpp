/*
 * Fills a printer's settings record by reading its level-2 information, then either copying the
 * stored record whole or building a new one. Building goes in steps: fixed defaults, device name,
 * model number matched from the driver name, then values from the model's table and its first
 * paper. The order matters, because the first step clears the record and the model step looks up
 * its table by the number already written.
 */
#include "settings/load_defaults.h"

#include <cstring>

#include "platform/error.h"
#include "platform/memory.h"
#include "platform/spooler.h"
#include "settings/eng_record_loaders.h"
#include "settings/model_names.h"
#include "settings/recompute_paper_fields.h"

namespace luma::settings {
namespace {

constexpr std::size_t kDeviceNameUnits = 32;

// The printer's level-2 information in a block the caller frees with GlobalFree.
PRINTER_INFO_2W* ReadPrinterInfo(HANDLE printer, DWORD& bytes) {
    bytes = 0;
    if (!printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The first call only asks for the size.
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) {
        const DWORD error = GetLastError();
        // Neither code explains a size too small for the structure, so a general failure replaces
        // them; other errors pass through to the caller.
        if (error == ERROR_SUCCESS || error == ERROR_INSUFFICIENT_BUFFER)
            SetLastError(ERROR_CAN_NOT_COMPLETE);
        return nullptr;
    }
    auto* info = static_cast<PRINTER_INFO_2W*>(GlobalAlloc(GPTR, needed));
    if (!info) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    // The second call writes to needed again, so the true block size is kept apart as the bound
    // for StoredOwnRecord.
    const DWORD allocated = needed;
    if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), allocated, &needed)) {
        GlobalFree(info);
        return nullptr;
    }
    bytes = allocated;
    return info;
}

// The stored record counts only when all 2368 bytes of it are there: a record
// packed into the information block must not reach past the block's end.
const DriverDevMode* StoredOwnRecord(const PRINTER_INFO_2W& info, DWORD infoBytes) {
    const auto* stored = reinterpret_cast<const BYTE*>(info.pDevMode);
    if (!stored) return nullptr;
    const auto* begin = reinterpret_cast<const BYTE*>(&info);
    const BYTE* end = begin + infoBytes;
    // For a record inside the block, the rest of the block must hold all of it: at offset 700 of
    // 3000 bytes only 2300 remain, fewer than 2368, so it is refused before its header is read.
    if (stored >= begin && stored < end) {
        if (static_cast<std::size_t>(end - stored) < kRecordSize) return nullptr;
    }
    const auto* record = reinterpret_cast<const DriverDevMode*>(stored);
    if (!HasOwnHeader(record->dmPublic)) return nullptr;
    return record;
}

// Writes no terminator itself; a shorter name ends in the zeros left by WriteFixedDefaults, which
// must therefore run first.
void CopyDeviceName(WCHAR (&deviceName)[kDeviceNameUnits], LPCWSTR printerName) {
    if (!printerName) return;
    for (std::size_t i = 0; i < kDeviceNameUnits && printerName[i]; ++i)
        deviceName[i] = printerName[i];
}

bool ModelListsPaper(const ModelRecord& model, SHORT paperCode) {
    for (std::size_t i = 0; i < model.PaperCount(); ++i)
        if (model.PaperCode(i) == paperCode) return true;
    return false;
}

// Expects modelNumber to be set already.
BOOL WriteModelDefaults(DriverDevMode& record) {
    DEVMODEW& dm = record.dmPublic;
    PrivateDevMode& p = record.dmPrivate;
    const auto model = LoadModelRecord(p.modelNumber);
    const auto paper =
        model && model->PaperCount() ? LoadPaperRecord(model->PaperCode(0)) : std::nullopt;
    // A paper is loaded only when the model exists and lists one, so this single test covers both
    // values used below.
    if (!paper) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    p.paperCode = model->PaperCode(0);
    dm.dmPaperSize = paper->Code();
    dm.dmPrintQuality = model->XResolution();
    dm.dmYResolution = model->YResolution();
    p.marginCut = model->OffersMarginCut() ? 1 : -1;
    p.commandSet = model->CommandSet();
    p.printMethod = model->OffersPrintMethod() ? 0 : -1;
    p.methodOption = p.printMethod;
    p.cutCount = 0;
    p.cutPosition1 = 0;
    p.cutPosition2 = 0;
    p.cutPosition3 = 0;
    p.multiCutSelection = 0;
    // Comes last because the derived fields depend on the paper and resolution just written.
    return RecomputePaperFields(record);
}

}  // namespace

bool CanBeMadeConsistent(const DriverDevMode& record) {
    const auto model = LoadModelRecord(record.dmPrivate.modelNumber);
    if (!model || !ModelListsPaper(*model, record.dmPrivate.paperCode)) return false;
    // No merge repairs these two when the incoming record does not carry
    // valid ones, so a stored record must already hold them.
    const SHORT orientation = record.dmPublic.dmOrientation;
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) return false;
    if (record.dmPublic.dmCopies < 1 || record.dmPublic.dmCopies > model->MaxCopies()) return false;
    const auto paper = LoadPaperRecord(record.dmPrivate.paperCode);
    // A paper without entries is refused, since a recompute would have no first entry to fall back
    // on.
    return paper && paper->EntryCount() > 0 && paper->Code() == record.dmPublic.dmPaperSize;
}

BOOL LoadDefaults(DriverDevMode& record, HANDLE printer) {
    DWORD infoBytes = 0;
    PRINTER_INFO_2W* info = ReadPrinterInfo(printer, infoBytes);
    if (info) {
        const DriverDevMode* stored = StoredOwnRecord(*info, infoBytes);
        if (stored && CanBeMadeConsistent(*stored)) {
            // The stored record may lie inside the information block, so it is copied before the
            // block is freed.
            std::memcpy(&record, stored, kRecordSize);
            GlobalFree(info);
            return TRUE;
        }
    }

    WriteFixedDefaults(record);
    // The error code set by ReadPrinterInfo is left for the caller.
    if (!info) return FALSE;

    CopyDeviceName(record.dmPublic.dmDeviceName, info->pPrinterName);
    // Model 1 remains in the record when the driver name matches nothing.
    record.dmPrivate.modelNumber = 1;
    // The driver name is read through the block, so matching comes before the free.
    const ModelNameMatch match = MatchModelName(info->pDriverName);
    GlobalFree(info);
    if (match.modelNumber == 0) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    record.dmPrivate.modelNumber = static_cast<SHORT>(match.modelNumber);
    return WriteModelDefaults(record);
}

}  // namespace luma::settings
