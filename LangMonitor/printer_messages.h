// The printer's messages: task-modal boxes without owner, texts 2000-2019.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

inline constexpr int kMessageBufferSize = 512;

// The style of message `id`: OK for ids below 2003 and for 2017, Retry and
// Cancel for the others; always foreground, task-modal, exclamation icon.
UINT MessageStyle(DWORD id);
// Shows message `id` and returns the answer.
int ShowPrinterMessage(DWORD id);

// No device ID, or a write that ran out of time: message 2002, port offline,
// and the newest job is to be cancelled.
void ShowNotConnected(LangPort* port);
// A status poll that does not end: message 2017 until it does, then the job
// is cancelled. Returns ERROR_PRINT_CANCELLED.
DWORD ShowNotResponding(LangPort* port);

}  // namespace luma::langmon
