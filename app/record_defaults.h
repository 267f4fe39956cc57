// A settings record (the printing preferences confirmed on the property
// sheet) as a printer's IPP defaults: media-default and media-ready from its
// paper, orientation-requested-default and the vendor options' defaults, through the same mapping
// the driver's attributes use.
#pragma once

#include <pappl/pappl.h>

#include "host/core/lumaui_client.h"

namespace luma::app {

// Throws luma::Error when the record names no paper of the printer's model
// or PAPPL refuses the defaults.
void ApplyRecordAsDefaults(pappl_printer_t* printer, const luma::host::DriverDevMode& record);

}  // namespace luma::app
