// Waiting until the printer is ready, with its error messages.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// Drives the status thread one poll per turn until the printer is ready, the
// job is to go on for another reason (print phase, busy, high temperature),
// or the job is cancelled. 0 to go on, ERROR_PRINT_CANCELLED to cancel.
DWORD WaitForPrinter(LangPort* port, bool sendRequest);

}  // namespace luma::langmon
