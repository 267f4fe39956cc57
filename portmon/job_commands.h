// What the job stream's elements become on the SCSI bus: the page setup, the
// copy count, one image band, and the print command.
#pragma once

#include <cstdint>

#include "portmon/scsi_port.h"

namespace luma::portmon {

inline constexpr int kLookupTableSetIdentity = 500;
inline constexpr int kLookupTableSetMonochrome = 501;
inline constexpr WORD kLookupTableResourceType = 1000;

// Mode pages 0x20, 0x21, 0x22, end of setup, the sharpness block when asked
// for, the lookup tables, then the transfer-limit override.
bool SetupPage(ScsiTransport& transport);
bool SendCopyCount(ScsiTransport& transport);
// The plane page, then the window's rows in blocks of whole lines that fit
// in one transfer (pieces of a line when not even one line fits).
bool SendImageBand(ScsiTransport& transport, const std::uint8_t* data, const WindowRecord& window);
// StartPrint until the printer takes it, paced, for the time-out period (a busy
// printer without end when the time-out is off); at the end of a period the printer's
// message for the last outcome asks for Retry or Cancel. Returns the stream
// error (0 or ERROR_PRINT_CANCELLED).
DWORD SendPrint(ScsiTransport& transport, DWORD enableTimeOut, DWORD timeOutSeconds);

}  // namespace luma::portmon
