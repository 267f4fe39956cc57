// A settings record (the printing preferences confirmed on the property
// sheet) as a printer's IPP defaults: media-default and media-ready from its
// paper, orientation-requested-default and the vendor options' defaults, through the same mapping
// the driver's attributes use.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "host/core/lumaui_client.h"

namespace luma::app {

// False, with the reason in `why`, when the record names no paper of the
// printer's model or PAPPL refuses the defaults.
bool ApplyRecordAsDefaults(pappl_printer_t* printer, const luma::host::DriverDevMode& record,
                           std::string& why);

}  // namespace luma::app
