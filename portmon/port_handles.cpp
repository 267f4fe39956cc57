// OpenPort, ClosePort, ReadPort, AddPort, AddPortEx and ConfigurePort.
#include <memory>
#include <new>

#include "platform/error.h"
#include "platform/keyboard.h"
#include "platform/spooler.h"
#include "portmon/device_list.h"
#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "portmon/port_config_dialog.h"
#include "portmon/port_list.h"
#include "portmon/printer_messages.h"
#include "portmon/scsi_port.h"

namespace luma::portmon {

BOOL OpenPort(LPWSTR portName, PHANDLE handle) {
    if (!handle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every allocation of the port, its name and its registry path: one that
    // fails leaves no port behind.
    try {
        auto port = std::make_unique<ScsiPort>();
        const std::u16string name = portName ? std::u16string(portName) : std::u16string();
        MonitorLock lock;
        port->transport.messageSink = ShowPrinterMessage;
        DiscoverDevices();
        if (const ScsiPortRecord* record = FindPortRecord(name)) {
            port->transport.portNumber = record->portNumber;
            port->transport.pathId = record->pathId;
            port->transport.targetId = record->targetId;
            QueryCapabilities(port->transport);
            port->portName = name;
        }
        port->transport.registryPath = MonitorKey() + u"\\" + name;
        *handle = port.release();
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
}

BOOL ClosePort(HANDLE handle) {
    MonitorLock lock;
    auto* port = static_cast<ScsiPort*>(handle);
    // A port closed without the end of its job still gives its printer back.
    if (port && port->printer) ClosePrinter(port->printer);
    delete port;
    return TRUE;
}

BOOL ReadPort(HANDLE, LPBYTE, DWORD, LPDWORD) { return TRUE; }

BOOL AddPort(LPWSTR, HWND, LPWSTR) {
    MonitorLock lock;
    RefreshPortList();
    return TRUE;
}

BOOL AddPortEx(LPWSTR, DWORD, LPBYTE, LPWSTR) {
    MonitorLock lock;
    RefreshPortList();
    return TRUE;
}

// The port's settings dialog; with Ctrl held nothing is shown. The monitor
// lock is not taken: the dialog touches the registry only.
BOOL ConfigurePort(LPWSTR, HWND window, LPWSTR portName) {
    if (GetAsyncKeyState(VK_CONTROL) < 0) return TRUE;
    PortConfigDialog dialog(nullptr, portName ? std::u16string(portName) : std::u16string());
    dialog.DoModal(window);
    return TRUE;
}

}  // namespace luma::portmon
