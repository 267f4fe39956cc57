/*
 * Manages the life of one working settings record: open, load the defaults, then merge into it or
 * adopt a caller's record. Two flags steer the clean-up: ownsRecord_ tells whether the record is
 * freed here, callerPrinter_ whether the printer handle is left open. defaultsLoaded_ blocks Merge
 * until a load has succeeded.
 */
#include "settings/settings_holder.h"

#include <cstring>

#include "platform/error.h"
#include "platform/memory.h"
#include "platform/spooler.h"
#include "settings/eng_resource_loader.h"
#include "settings/load_defaults.h"
#include "settings/merge_settings.h"

namespace luma::settings {

BOOL SettingsHolder::AllocateOwnRecord() {
    auto* record = static_cast<DriverDevMode*>(GlobalAlloc(GPTR, sizeof(DriverDevMode)));
    if (!record) {
        SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
    record_ = record;
    ownsRecord_ = true;
    defaultsLoaded_ = false;
    return TRUE;
}

void SettingsHolder::FreeOwnRecord() {
    if (ownsRecord_ && record_) GlobalFree(record_);
    if (ownsRecord_) record_ = nullptr;
    ownsRecord_ = false;
}

BOOL SettingsHolder::OpenForHandle(HMODULE module, HANDLE printer) {
    // Reopening first gives up the old record and printer, which would otherwise leak when the
    // members are overwritten.
    Release();
    module_ = module;
    SetSettingsModule(module);
    printer_ = printer;
    callerPrinter_ = true;
    return AllocateOwnRecord();
}

BOOL SettingsHolder::OpenForName(HMODULE module, LPCWSTR printerName) {
    Release();
    module_ = module;
    SetSettingsModule(module);
    callerPrinter_ = false;
    if (!AllocateOwnRecord()) return FALSE;
    HANDLE printer = nullptr;
    if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
        // Only the null name needs an error code set here, since OpenPrinterW sets its own.
        if (!printerName) SetLastError(ERROR_INVALID_PRINTER_NAME);
        printer_ = nullptr;
        return FALSE;
    }
    printer_ = printer;
    return TRUE;
}

BOOL SettingsHolder::LoadDefaults() {
    if (!record_) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A failed reload also clears the flag left by an earlier success.
    defaultsLoaded_ = settings::LoadDefaults(*record_, printer_) != FALSE;
    return defaultsLoaded_ ? TRUE : FALSE;
}

BOOL SettingsHolder::Merge(const DEVMODEW* incoming, std::size_t incomingBytes) {
    if (!record_ || !defaultsLoaded_) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    return MergeSettings(*record_, incoming, incomingBytes);
}

BOOL SettingsHolder::AdoptOutput(DriverDevMode* output) {
    if (!output) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // After an earlier adoption the working record is the caller's: start
    // again from a record of our own.
    if (!ownsRecord_ && !AllocateOwnRecord()) return FALSE;
    // Defaults and merge work on the holder's own record and only read the output, so a failure up
    // to here leaves the caller's data as it was.
    if (!LoadDefaults()) return FALSE;
    if (!MergeSettings(*record_, &output->dmPublic, kRecordSize)) return FALSE;
    std::memcpy(output, record_, sizeof(DriverDevMode));
    // The own record is the source of the copy above, so it can be freed only now.
    FreeOwnRecord();
    record_ = output;
    ownsRecord_ = false;
    defaultsLoaded_ = true;
    return TRUE;
}

void SettingsHolder::Release() {
    if (!callerPrinter_ && printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    callerPrinter_ = false;
    FreeOwnRecord();
    // FreeOwnRecord leaves an adopted record's pointer alone, so it is dropped here without
    // freeing the caller's memory.
    record_ = nullptr;
    defaultsLoaded_ = false;
    module_ = nullptr;
}

}  // namespace luma::settings
