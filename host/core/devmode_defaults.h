// The default settings record of a fresh printer of one model, formed the
// way the driver forms it: from the printer's driver name and the tables of
// the rendering plug-in.
#pragma once

#include <string>

#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::host {

// lumarender's resource table, linked into the host and opened as a module.
HMODULE RenderResourceModule();

// The installed driver name of model 1 (SCSI) or 2 (LPT/USB).
std::u16string ModelDriverName(int modelNumber);

// An empty printer name names the printer after its driver. Throws
// luma::Error when the record cannot be formed.
luma::settings::DriverDevMode BuildDefaultRecord(int modelNumber,
                                                 const std::u16string& printerName);

}  // namespace luma::host
