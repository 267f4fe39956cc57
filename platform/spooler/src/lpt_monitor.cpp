// The system's LPT/USB port monitor over the parallel device backends.
#include "platform/lpt_monitor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/parallel_backend.h"

namespace {

using luma::devices::ParallelDeviceBackend;

// One open port. The name and the device are held from OpenPort to ClosePort, and the shared
// pointer lets a call that is already talking to the device finish even if the port is closed
// meanwhile.
struct LptPort {
    std::u16string name;
    std::shared_ptr<ParallelDeviceBackend> device;
};

// Open ports by address: a handle is looked up, never trusted.
std::mutex& PortsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<LptPort*>& OpenPorts() {
    static std::set<LptPort*> ports;
    return ports;
}

// Looks the handle up by address under the lock and hands out a shared pointer. The callers then
// talk to the device after the lock is released, so a slow printer on one port does not hold up
// calls on the others.
std::shared_ptr<ParallelDeviceBackend> DeviceOf(HANDLE handle) {
    std::lock_guard lock(PortsMutex());
    auto* port = static_cast<LptPort*>(handle);
    if (!handle || !OpenPorts().count(port)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return port->device;
}

// The device of an open port while it is present.
std::shared_ptr<ParallelDeviceBackend> PresentDeviceOf(HANDLE handle) {
    auto device = DeviceOf(handle);
    if (device && !device->Present()) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    return device;
}

BOOL OpenPort(LPWSTR name, PHANDLE handle) {
    if (!name || !handle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The device is bound once, here. Later calls use this same backend and do not search by name
    // again.
    auto device = luma::devices::FindParallelDevice(name);
    if (!device) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The nothrow form gives null when memory is short, which is what lets the failure become
    // ERROR_OUTOFMEMORY instead of an exception crossing the monitor table.
    auto* port = new (std::nothrow) LptPort{name, std::move(device)};
    if (!port) {
        SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
    std::lock_guard lock(PortsMutex());
    // The port is registered before the caller receives the handle, because DeviceOf accepts only
    // registered addresses.
    OpenPorts().insert(port);
    *handle = port;
    return TRUE;
}

BOOL ClosePort(HANDLE handle) {
    std::lock_guard lock(PortsMutex());
    auto* port = static_cast<LptPort*>(handle);
    // erase() both checks and unregisters the port in one step under the lock, so a second close
    // of the same handle fails here and never reaches the delete.
    if (!handle || !OpenPorts().erase(port)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete port;
    return TRUE;
}

// Checks the arguments, the handle and the device's presence but records nothing: no document
// state is kept on the port, and WritePort does not ask whether a document was started.
BOOL StartDocPort(HANDLE handle, LPWSTR, DWORD, DWORD level, LPBYTE docInfo) {
    if (level != 1 || !docInfo) {
        SetLastError(level != 1 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PresentDeviceOf(handle) ? TRUE : FALSE;
}

// Needs only an open handle, not a present device, so a document can still be ended after the
// printer was unplugged.
BOOL EndDocPort(HANDLE handle) { return DeviceOf(handle) ? TRUE : FALSE; }

BOOL WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
    if (!written || (!buffer && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *written = 0;
    auto device = PresentDeviceOf(handle);
    if (!device) return FALSE;
    // An empty write succeeds at once, without the wait that a result of 0 bytes would otherwise
    // bring.
    if (size == 0) return TRUE;
    // A printer that takes nothing is given a moment, as the class driver's
    // own write time-out would, so that a caller's retry loop never spins.
    std::size_t taken = device->Write({buffer, size});
    if (taken == 0) {
        Sleep(LPT_MONITOR_WRITE_WAIT);
        taken = device->Write({buffer, size});
    }
    *written = static_cast<DWORD>(std::min<std::size_t>(taken, size));
    // Only a printer that took nothing in both tries is a time-out. A partial write is a success:
    // of 4096 bytes with 1000 taken, *written is 1000 and the caller must send the other 3096.
    if (*written == 0) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
    if (!read || (!buffer && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *read = 0;
    auto device = PresentDeviceOf(handle);
    if (!device) return FALSE;
    if (size == 0) return TRUE;
    *read = static_cast<DWORD>(std::min<std::size_t>(device->Read({buffer, size}), size));
    // Unlike WritePort, 0 bytes is a success here and there is no wait: the printer simply had
    // nothing to say.
    return TRUE;
}

BOOL QueryDeviceId(ParallelDeviceBackend& device, LPBYTE out, DWORD outSize, LPDWORD returned) {
    auto id = device.DeviceId();
    if (!id || id->size() < 2) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // The two length bytes count themselves; a length that disagrees with
    // what arrived is bounded by what arrived.
    std::size_t declared = (std::size_t{(*id)[0]} << 8) | (*id)[1];
    // With length bytes 00 10 the declared total is 16, so 14 bytes of text; if only 10 bytes
    // arrived, min(8, 14) gives 8. A declared length of 0 or 1 would wrap below zero when 2 is
    // subtracted, so it counts as no text.
    std::size_t text = std::min(id->size() - 2, declared >= 2 ? declared - 2 : 0);
    // The text is copied whole or not at all, and *returned stays 0 on failure, so the caller does
    // not learn the size it needs.
    if (text > outSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The caller may pass a null buffer of size 0, which gets this far only when the text is
    // empty.
    if (text) std::memcpy(out, id->data() + 2, text);
    *returned = static_cast<DWORD>(text);
    return TRUE;
}

BOOL Negotiate(ParallelDeviceBackend& device, LPBYTE in, DWORD inSize, LPBYTE out, DWORD outSize,
               LPDWORD returned) {
    if (!in || inSize < sizeof(PARCLASS_NEGOTIATION_MASK) || !out ||
        outSize < sizeof(PARCLASS_NEGOTIATION_MASK)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PARCLASS_NEGOTIATION_MASK request;
    // Copied out because the byte buffer need not be aligned for the structure, and before the
    // answer is written, so input and output may be the same buffer.
    std::memcpy(&request, in, sizeof request);
    auto modes = device.Negotiate({request.usReadMask, request.usWriteMask});
    if (!modes) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The answer never names a mode that was not asked for: a request of 0x0404 against a device
    // answer of 0x0500 gives 0x0400.
    PARCLASS_NEGOTIATION_MASK answer{static_cast<USHORT>(modes->readMask & request.usReadMask),
                                     static_cast<USHORT>(modes->writeMask & request.usWriteMask)};
    std::memcpy(out, &answer, sizeof answer);
    *returned = sizeof answer;
    return TRUE;
}

BOOL GetPrinterDataFromPort(HANDLE handle, DWORD controlId, LPWSTR, LPWSTR inBuffer, DWORD inSize,
                            LPWSTR outBuffer, DWORD outSize, LPDWORD returned) {
    if (!returned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *returned = 0;
    auto device = PresentDeviceOf(handle);
    if (!device) return FALSE;
    // The table types these buffers as wide strings, but both control codes carry raw bytes and
    // the sizes count bytes.
    auto* in = reinterpret_cast<LPBYTE>(inBuffer);
    auto* out = reinterpret_cast<LPBYTE>(outBuffer);
    switch (controlId) {
        case IOCTL_PAR_QUERY_DEVICE_ID:
            if (!out && outSize) break;
            return QueryDeviceId(*device, out, outSize, returned);
        case IOCTL_IEEE1284_NEGOTIATE:
            return Negotiate(*device, in, inSize, out, outSize, returned);
        default:
            break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

MONITOR MakeTable() {
    // Value initialisation leaves every entry not set below null, pfnOpenPortEx and pfnEnumPorts
    // among them, so a caller must test an entry before calling through it.
    MONITOR table{};
    table.pfnOpenPort = &OpenPort;
    table.pfnStartDocPort = &StartDocPort;
    table.pfnWritePort = &WritePort;
    table.pfnReadPort = &ReadPort;
    table.pfnEndDocPort = &EndDocPort;
    table.pfnClosePort = &ClosePort;
    table.pfnGetPrinterDataFromPort = &GetPrinterDataFromPort;
    return table;
}

}  // namespace

LPMONITOR LumaLptPortMonitor() {
    // Built on the first call and shared by all callers; the pointer is not const, so a change
    // made through it is seen by everyone.
    static MONITOR table = MakeTable();
    return &table;
}
