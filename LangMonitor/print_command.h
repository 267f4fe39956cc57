// The monitor's own print command, sent in place of the stream's ESC P.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// With status: waits until the printer is ready, sends ESC t 1 P, waits
// through the print and sends ESC t 0 P. At high temperature it succeeds
// without sending anything (the caller takes the command again later).
// Without status: sends ESC P. False with the last error set on failure.
bool RunPrintCommand(LangPort* port, LangJob* job);

}  // namespace luma::langmon
