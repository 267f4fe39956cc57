// The time-out of a SCSI port as its subkey of the monitor key keeps it
// (EnableTimeOut 0 or 1, TimeOutSec), read by the port monitor's jobs, edited
// in its port dialog, and shown by the host.
#pragma once

#include "platform/types.h"

namespace luma::settings {

// A port whose key does not set one waits this long.
inline constexpr DWORD kDefaultTimeOutSeconds = 180;
// The most the port dialog takes.
inline constexpr DWORD kLongestTimeOutSeconds = 32000;

}  // namespace luma::settings
