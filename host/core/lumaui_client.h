// The host's side of the printer-interface plug-in: lumaui loaded by file
// name from the program's folder and called through its exports, exactly as
// the spooler and an application call it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/printer_ui.h"
#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::host {

using luma::settings::DriverDevMode;

class LumauiClient {
  public:
    // Throws luma::Error when the library or one of its entry points is missing.
    LumauiClient();
    ~LumauiClient();
    LumauiClient(const LumauiClient&) = delete;
    LumauiClient& operator=(const LumauiClient&) = delete;

    // The printer's defaults merged with `in` (when given), as an application
    // gets its record from DocumentProperties with DM_OUT_BUFFER.
    std::optional<DriverDevMode> FormRecord(HANDLE printer, const DEVMODEW* in) const;
    // DrvConvertDevMode with CDM_CONVERT: `in` merged over the named printer's defaults.
    std::optional<DriverDevMode> Convert(const std::u16string& printerName,
                                         const DEVMODEW& in) const;
    // DevQueryPrintEx: nothing when the record can print, else its message.
    std::optional<std::u16string> RefusalOf(HANDLE printer, const DEVMODEW* record) const;
    // DrvDeviceCapabilities: the answer and, when `withOutput`, the bytes it wrote.
    DWORD Capability(HANDLE printer, WORD capability, const DEVMODEW* record,
                     std::vector<std::uint8_t>* output) const;

    // The model's papers: codes and names, in the model's order.
    struct Paper {
        SHORT code;
        std::u16string name;
    };
    std::vector<Paper> Papers(HANDLE printer) const;

  private:
    HMODULE module_ = nullptr;
    DrvDocumentPropertySheetsProc documentSheets_ = nullptr;
    DrvDeviceCapabilitiesProc capabilities_ = nullptr;
    DrvConvertDevModeProc convert_ = nullptr;
    DevQueryPrintExProc queryPrint_ = nullptr;
};

}  // namespace luma::host
