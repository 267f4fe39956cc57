// StartDocPort, WritePort and EndDocPort: one job on an open port, entirely
// under the monitor lock (waits and message boxes included).
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "portmon/job_start.h"
#include "portmon/job_stream.h"
#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "portmon/port_list.h"
#include "portmon/printer_wait.h"
#include "portmon/scsi_port.h"

namespace luma::portmon {
namespace {

// Runs a print job on an open port: StartDocPort opens the spooler's printer and resets the parser
// through BeginJob, WritePort passes the bytes to ParseJobStream, and EndDocPort reports the job
// as sent and closes the printer. The ScsiPort behind the handle carries the printer handle, job
// id, parser state and time-outs from call to call, which is why the parsing and these changes
// happen under the monitor lock.
void ReadTimeOutSettings(ScsiPort& port) {
    port.enableTimeOut = 1;
    port.timeOutSeconds = kDefaultTimeOutSeconds;
    if (!port.transport.registryPath) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, port.transport.registryPath->c_str(), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return;
    // Overwrites the default only when exactly four bytes were read, so a missing value or one of
    // another size leaves it in place.
    auto read = [key](const char16_t* name, DWORD& value) {
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&data), &size) ==
                ERROR_SUCCESS &&
            size == sizeof data)
            value = data;
    };
    read(u"EnableTimeOut", port.enableTimeOut);
    read(u"TimeOutSec", port.timeOutSeconds);
    RegCloseKey(key);
}

}  // namespace

bool BeginJob(ScsiPort& port, LPWSTR printerName, DWORD jobId) {
    HANDLE printer = nullptr;
    // Opened before anything in the port changes, so a failure leaves an earlier job's handle and
    // state intact.
    if (!OpenPrinterW(printerName, &printer, nullptr)) return false;
    // A job started again without its end gives the earlier printer handle back.
    if (port.printer) ClosePrinter(port.printer);
    port.printer = printer;
    port.jobId = jobId;
    DiscardCollection(port);
    port.parserState = ParserState::Poll;
    ReadTimeOutSettings(port);
    port.lastPollTick = 0;
    port.progressTick = GetTickCount();
    return true;
}

BOOL StartDocPort(HANDLE handle, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
    auto* port = static_cast<ScsiPort*>(handle);
    if (!port) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MonitorLock lock;
    RefreshPortList();
    if (!BeginJob(*port, printerName, jobId)) return FALSE;
    if (level == 2 && docInfo) reinterpret_cast<DOC_INFO_2W*>(docInfo)->JobId = jobId;
    return TRUE;
}

BOOL WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
    auto* port = static_cast<ScsiPort*>(handle);
    // A null buffer is accepted with a size of zero; the parser then has nothing to loop over and
    // the call succeeds with 0 written.
    if (!port || (!buffer && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD consumed = 0;
    DWORD error = 0;
    {
        MonitorLock lock;
        error = ParseJobStream(*port, buffer, size, &consumed);
    }
    // Reported on failure too, so the caller learns how many bytes were taken before the error.
    if (written) *written = consumed;
    if (error) {
        SetLastError(error);
        if (error == ERROR_PRINT_CANCELLED)
            SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_CANCEL);
        return FALSE;
    }
    return TRUE;
}

BOOL EndDocPort(HANDLE handle) {
    auto* port = static_cast<ScsiPort*>(handle);
    if (!port) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MonitorLock lock;
    // Needs the printer handle, so it comes before ClosePrinter.
    SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
    DiscardCollection(*port);
    if (port->printer) ClosePrinter(port->printer);
    // BeginJob closes whatever handle it finds here; null keeps it from closing this one a second
    // time.
    port->printer = nullptr;
    return TRUE;
}

}  // namespace luma::portmon
