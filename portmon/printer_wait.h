// Waiting for the printer between commands: the 2-second poll, the port's
// time-out, and the messages with their Retry and Cancel.
#pragma once

#include <cstdint>

#include "portmon/scsi_port.h"
#include "settings/port_time_out.h"

namespace luma::portmon {

inline constexpr DWORD kPollIntervalMs = 2000;
inline constexpr DWORD kAfterPrintPauseMs = 500;
using luma::settings::kDefaultTimeOutSeconds;
// Not a platform error: the printer asked to be left alone for now; WritePort
// succeeds with what it has taken.
inline constexpr DWORD kWaitSilentlyError = 64;

enum WaitResult : DWORD {
    kWaitReady = 0,
    kWaitRetry = 1,
    kWaitCancel = 2,
    kWaitBusy = 3,
    kWaitSilently = 4,
};

// Compared by the elapsed time, so a tick count that wraps within the period
// does not end or prolong it.
bool TimeOutExpired(DWORD now, DWORD progressTick, DWORD timeOutSeconds);

DWORD WaitReady(ScsiTransport& transport, bool timedOut);
// Returns the stream error (0, ERROR_PRINT_CANCELLED or kWaitSilentlyError).
DWORD PollPrinter(ScsiPort& port);

}  // namespace luma::portmon
