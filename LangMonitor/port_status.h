// Port status reports to the spooler.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// Reports `status` with `severity` through SetPortW (level 3, no text). On
// success portStatus takes the value; on failure it keeps the old one.
bool ReportPortStatus(LangPort* port, DWORD status, DWORD severity);
// Status 0 with severity 0.
inline bool ClearPortStatus(LangPort* port) { return ReportPortStatus(port, 0, 0); }

}  // namespace luma::langmon
