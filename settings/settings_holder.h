// Owner of one working settings record for one entry call, one device
// instance creation or one property sheet: the printer's defaults, the
// checked merge of incoming records, and the write-back into a caller's record.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::settings {

class SettingsHolder {
  public:
    SettingsHolder() = default;
    ~SettingsHolder() { Release(); }
    SettingsHolder(const SettingsHolder&) = delete;
    SettingsHolder& operator=(const SettingsHolder&) = delete;

    // Binds the caller's printer handle (never closed here) and allocates a
    // zero-filled working record. FALSE only when the allocation fails.
    BOOL OpenForHandle(HMODULE module, HANDLE printer);
    // Opens the printer by name itself. A printer that cannot be opened
    // leaves the holder without one: FALSE, and LoadDefaults fails later.
    BOOL OpenForName(HMODULE module, LPCWSTR printerName);

    // The working record becomes the printer's defaults. On FALSE the record
    // has no valid model, paper or resolution, and Merge and AdoptOutput
    // refuse to work on it: the calling operation fails.
    BOOL LoadDefaults();

    // Takes the parts of `incoming` that pass the checks. `incomingBytes` is
    // how much of it the caller really has: a record shorter than the driver's
    // own contributes at most its orientation and copies, and no field beyond
    // that length is read. FALSE (ERROR_CAN_NOT_COMPLETE) without valid defaults.
    BOOL Merge(const DEVMODEW* incoming, std::size_t incomingBytes);
    BOOL Merge(const DriverDevMode& incoming) { return Merge(&incoming.dmPublic, kRecordSize); }

    // Writes the defaults merged with `output`'s present content into
    // `output` (2368 bytes), which is the working record from then on.
    // On failure `output` is left untouched.
    BOOL AdoptOutput(DriverDevMode* output);

    void Release();

    DriverDevMode* Record() const { return record_; }
    bool OwnsRecord() const { return ownsRecord_; }
    HMODULE Module() const { return module_; }
    HANDLE Printer() const { return printer_; }
    bool CallerPrinter() const { return callerPrinter_; }
    bool DefaultsLoaded() const { return defaultsLoaded_; }

  private:
    BOOL AllocateOwnRecord();
    void FreeOwnRecord();

    DriverDevMode* record_ = nullptr;
    bool ownsRecord_ = false;
    HMODULE module_ = nullptr;
    HANDLE printer_ = nullptr;
    bool callerPrinter_ = false;
    bool defaultsLoaded_ = false;
};

}  // namespace luma::settings
