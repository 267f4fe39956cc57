// The system's port monitor for LPT and USB printer ports: the MONITOR table
// that the spooler hands to a language monitor's OpenPortEx, routing every
// port to the parallel device backend attached under the port's name.
//
// GetPrinterDataFromPort carries the parallel class driver's control codes:
// IOCTL_PAR_QUERY_DEVICE_ID returns the printer's IEEE 1284 device ID (the
// text only, without the two length bytes that precede it on the wire), and
// IOCTL_IEEE1284_NEGOTIATE takes and returns a PARCLASS_NEGOTIATION_MASK.
#pragma once

#include "platform/monitor.h"
#include "platform/types.h"

inline constexpr DWORD IOCTL_PAR_QUERY_DEVICE_ID = 0x0016000C;
inline constexpr DWORD IOCTL_IEEE1284_NEGOTIATE = 0x00160018;

// The IEEE 1284 modes of a negotiation request and of its answer.
struct PARCLASS_NEGOTIATION_MASK {
    USHORT usReadMask;
    USHORT usWriteMask;
};
static_assert(sizeof(PARCLASS_NEGOTIATION_MASK) == 4);
static_assert(offsetof(PARCLASS_NEGOTIATION_MASK, usWriteMask) == 2);

inline constexpr USHORT CENTRONICS = 0x0001;
inline constexpr USHORT NIBBLE = 0x0004;
inline constexpr USHORT ECP_HW_NOIRQ = 0x0100;
inline constexpr USHORT ECP_HW_IRQ = 0x0200;
inline constexpr USHORT ECP_SW = 0x0400;

// How long one WritePort waits for a printer that takes nothing before it
// returns with 0 bytes written (milliseconds, on the platform clock).
inline constexpr DWORD LPT_MONITOR_WRITE_WAIT = 100;

// The table of the system's LPT/USB port monitor. It lives for the process.
// Its OpenPort fails with ERROR_FILE_NOT_FOUND when no device is attached
// under the name; StartDocPort, WritePort and ReadPort fail with
// ERROR_DEVICE_NOT_CONNECTED while the device is not present.
LUMA_API LPMONITOR LumaLptPortMonitor();
