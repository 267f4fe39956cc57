// WritePort: the job stream on its way to the printer.
#include "LangMonitor/job_list.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "LangMonitor/printer_messages.h"
#include "LangMonitor/printer_wait.h"
#include "LangMonitor/status_table.h"
#include "LangMonitor/stream_parser.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/spooler.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kSyncPause = 200;
inline constexpr DWORD kSyncLimit = 5000;

// The first write of a status-mode job waits until the status thread has
// reached its waiting point.
bool SynchroniseWithThread(LangJob* job) {
    const DWORD start = GetTickCount();
    while (!job->flags.Has(kJobThreadWaiting)) {
        // Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFF00 and now
        // 0x100 give 512 ms.
        if (static_cast<DWORD>(GetTickCount() - start) > kSyncLimit) return false;
        Sleep(kSyncPause);
    }
    return true;
}

}  // namespace

// Waits for the printer where the job needs it, then lets ParseStream send the data. TRUE with
// fewer bytes written than offered leaves the rest for another call.
BOOL WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
    LangPort* port = PortFromHandle(handle);
    if (!port) return FALSE;
    if (!written || (!buffer && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *written = 0;
    JobRef job = NewestJob(port);
    if (!job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // A timeout left by an earlier write must not cancel this job; the flag is read again after
    // the parse.
    port->flags.Clear(kPortWriteTimedOut);
    bool result = false;
    DWORD count = 0;
    if (!job->flags.Has(kJobCancelJob)) {
        if (job->flags.Has(kJobSyncFirstWrite)) {
            job->flags.Clear(kJobSyncFirstWrite);
            job->flags.Set(kJobDataStarted);
            if (!SynchroniseWithThread(job.get())) {
                SetLastError(ERROR_PRINT_CANCELLED);
                return FALSE;
            }
        }
        // With PrintPhase still set, WaitForPrinter would return 0 on a known status even when it
        // is an error.
        job->flags.Clear(kJobPrintPhase);
        bool waitFailed = false;
        // ReadyConfirmed spares later writes this wait until ParseStream has swallowed the bytes
        // after a print, or an error message clears it.
        if (port->flags.Has(kPortStatusCapable) && !job->flags.Has(kJobReadyConfirmed)) {
            if (DWORD wait = WaitForPrinter(port, true)) {
                SetLastError(wait);
                waitFailed = true;
            } else if (port->messageId.load() == kMessageHighTemperature ||
                       job->flags.Has(kJobPrinterBusy)) {
                // The spooler offers the data again later.
                return TRUE;
            }
        }
        if (!waitFailed) result = ParseStream(port, job.get(), buffer, size, count);
    }

    // ShowNotConnected flags the newest job for cancelling, so this comes before the cancel check.
    if (!job->flags.Has(kJobCancelJob) && port->flags.Has(kPortWriteTimedOut))
        ShowNotConnected(port);
    // A cancelled job claims the whole buffer so that nothing is offered again: with 1000 of 4096
    // bytes sent, 4096 are reported. This also turns a failed wait or parse into success.
    if (job->flags.Has(kJobCancelJob)) {
        SetJobW(job->printer, job->jobId, 0, nullptr, JOB_CONTROL_CANCEL);
        count = size;
        result = true;
    }
    *written = count;
    return result ? TRUE : FALSE;
}

}  // namespace luma::langmon
