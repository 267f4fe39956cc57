// The job stream as the printer reads it: 64-byte commands beginning with
// ESC, some followed by data that passes unparsed, and plain bytes between.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// Hands one WritePort buffer down, block by block: everything between two
// commands in one WriteBlock, each command's 64 bytes in one, the stream's
// print command replaced by the monitor's own and the 512 bytes after it
// dropped in status mode. The parser's state carries over in the job.
// `written` is what the spooler may count as taken. False with the last
// error set when a block could not be written or the print command failed.
bool ParseStream(LangPort* port, LangJob* job, const BYTE* data, DWORD length, DWORD& written);

}  // namespace luma::langmon
