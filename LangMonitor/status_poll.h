// One status poll: read the printer's replies until two in a row agree.
#pragma once

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

inline constexpr DWORD kPollMaxTurns = 200;
inline constexpr DWORD kPollMaxRecognised = 100;
inline constexpr DWORD kPollMaxMilliseconds = 90000;

// True when a poll has to stop after `turns` turns with `recognised`
// recognised replies, `elapsed` milliseconds after its start.
bool PollLimitReached(DWORD turns, DWORD recognised, DWORD elapsed);

// Runs one poll and sets statusDone at its end. True when a status was
// accepted (and applied).
bool PollStatus(LangPort* port);

}  // namespace luma::langmon
