// Every byte that goes to the printer goes through WriteBlock.
#pragma once

#include <cstddef>

#include "LangMonitor/fixed_commands.h"
#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// Hands `size` bytes to the lower port monitor until all are taken or
// "WriteTimeout" milliseconds have passed. Partial writes are retried at once
// on USB and after 500 ms on LPT. On time-out: WriteTimedOut set,
// ERROR_PRINT_CANCELLED, false.
bool WriteBlock(LangPort* port, const BYTE* data, std::size_t size);

inline bool WriteCommand(LangPort* port, const Command& command) {
    return WriteBlock(port, command.data(), command.size());
}

inline bool SendStatusRequest(LangPort* port) { return WriteCommand(port, kStatusRequest); }

}  // namespace luma::langmon
