// The printer's messages (string ids 1000 to 1023) and how an error class or
// a sense code selects one. Answers are MessageAnswer values.
#pragma once

#include <cstdint>

#include "portmon/scsi_transport.h"

namespace luma::portmon {

namespace message {
inline constexpr DWORD kNotConnected = 1002;
inline constexpr DWORD kNotEnoughMemory = 1003;
inline constexpr DWORD kPrinterMismatch = 1004;
inline constexpr DWORD kInvalidParameter = 1005;
inline constexpr DWORD kLastOkOnly = 1006;
inline constexpr DWORD kSomethingWrong = 1007;
inline constexpr DWORD kNotConnectedRetry = 1008;
inline constexpr DWORD kTemperatureHigh = 1019;
}  // namespace message

// The message of a CHECK CONDITION's sense code (ASC x 256 + ASCQ); 0 for
// sense code 0, which shows nothing.
DWORD MessageForSenseCode(std::uint16_t senseCode);

// The style of the box for a message: OK up to 1006, Retry and Cancel from 1007.
UINT MessageBoxStyleFor(DWORD messageId);

// The default message sink: a task-modal box without owner, in the
// platform's language. 1019 shows nothing and answers "wait silently".
DWORD ShowPrinterMessage(DWORD messageId);

// Stores the message as the transport's last and asks its sink.
DWORD ReportMessage(ScsiTransport& transport, DWORD messageId);
// Selects the message for an error class (and the sense data) and reports it.
DWORD ReportError(ScsiTransport& transport, ScsiErrorClass errorClass);

}  // namespace luma::portmon
