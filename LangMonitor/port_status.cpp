/*
 * Passes a port's status to the local spooler and remembers the last accepted value, which
 * DecodeStatus compares with new ones.
 */
#include "LangMonitor/port_status.h"

#include "platform/spooler.h"

namespace luma::langmon {

bool ReportPortStatus(LangPort* port, DWORD status, DWORD severity) {
    PORT_INFO_3W info{status, nullptr, severity};
    if (!SetPortW(nullptr, port->name, 3, reinterpret_cast<LPBYTE>(&info))) return false;
    port->portStatus.store(status);
    return true;
}

}  // namespace luma::langmon
