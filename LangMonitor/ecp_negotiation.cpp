/*
 * Requests a read and a write mode from the lower monitor in one control call and judges the masks
 * it answers with. A lower monitor without that call counts as a refusal. A refused ECP request is
 * followed by one for nibble mode.
 */
#include "LangMonitor/ecp_negotiation.h"

#include "platform/lpt_monitor.h"

namespace luma::langmon {
namespace {

inline constexpr USHORT kEcpModes = 0x0700;
inline constexpr USHORT kNibbleRead = 0x0004;
inline constexpr USHORT kCompatibilityWrite = 0x0001;

bool Negotiate(LangPort* port, USHORT readMask, USHORT writeMask) {
    if (!port->lower.pfnGetPrinterDataFromPort) return false;
    PARCLASS_NEGOTIATION_MASK request{readMask, writeMask};
    PARCLASS_NEGOTIATION_MASK answer{0, 0};
    DWORD returned = 0;
    BOOL ok = port->lower.pfnGetPrinterDataFromPort(
        port->lowerPort, IOCTL_IEEE1284_NEGOTIATE, nullptr, reinterpret_cast<LPWSTR>(&request),
        sizeof request, reinterpret_cast<LPWSTR>(&answer), sizeof answer, &returned);
    // One shared bit per direction is enough: for a request of 0x0700 both ways, answers of 0x0100
    // pass, but a zero in either mask fails.
    return ok && (answer.usReadMask & readMask) != 0 && (answer.usWriteMask & writeMask) != 0;
}

}  // namespace

void NegotiateNibble(LangPort* port) { Negotiate(port, kNibbleRead, kCompatibilityWrite); }

bool NegotiateEcp(LangPort* port) {
    if (Negotiate(port, kEcpModes, kEcpModes)) return true;
    NegotiateNibble(port);
    return false;
}

}  // namespace luma::langmon
