// StartDocPort and EndDocPort: a job's span on the port.
#include "LangMonitor/block_writer.h"
#include "LangMonitor/ecp_negotiation.h"
#include "LangMonitor/job_list.h"
#include "LangMonitor/model_check.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "LangMonitor/port_status.h"
#include "LangMonitor/printer_messages.h"
#include "LangMonitor/status_thread.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/spooler.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kEndDocPause = 200;
// Bounded, unlike the wait in ClosePort, because the port record lives on after the document ends.
inline constexpr DWORD kEndDocLimit = 5000;

// For entries that were never linked: nothing is reported to the spooler. The printer is closed
// first because ReleaseJob does not do it.
void DiscardJob(LangJob* job) {
    if (job->printer) ClosePrinter(job->printer);
    job->printer = nullptr;
    ReleaseJob(job);
}

}  // namespace

BOOL StartDocPort(HANDLE handle, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
    LangPort* port = PortFromHandle(handle);
    if (!port) return FALSE;
    if (!docInfo || !printerName || !*printerName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // One job at a time: the flag is set further down and cleared by EndDocPort, by ClosePort or
    // by a failed start.
    if (port->flags.Has(kPortJobActive)) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }

    LangJob* job = CreateJob(printerName);
    if (!job) {
        SetLastError(ERROR_OUTOFMEMORY);
        return FALSE;
    }
    if (!OpenPrinterW(job->printerName, &job->printer, nullptr)) {
        // Saved first, since the cleanup may change the thread's last error. The handle is nulled
        // so that DiscardJob does not close a printer that was never opened.
        DWORD error = GetLastError();
        job->printer = nullptr;
        DiscardJob(job);
        SetLastError(error);
        return FALSE;
    }
    port->flags.Set(kPortJobActive);
    if (!port->lower.pfnStartDocPort(port->lowerPort, printerName, jobId, 1, docInfo)) {
        DWORD error = GetLastError();
        port->flags.Clear(kPortJobActive);
        DiscardJob(job);
        SetLastError(error);
        return FALSE;
    }
    // Only a parallel port negotiates, and the pause, 200 ms by default, follows only a successful
    // switch to ECP.
    if (!port->isUsb && NegotiateEcp(port)) Sleep(Settings().ecpNegoTime);

    // Flag and id are filled in before linking, because from then on other threads can reach the
    // entry through NewestJob.
    job->flags.Set(kJobStarted);
    job->jobId = jobId;
    LinkJob(port, job);

    ModelCheckResult check = RunModelCheck(port);
    if (check == kStatusCapable) {
        port->flags.Set(kPortStatusCapable);
        job->flags.Set(kJobSyncFirstWrite);
    } else {
        port->flags.Clear(kPortStatusCapable);
        job->flags.Clear(kJobSyncFirstWrite);
    }
    port->portStatus.store(0);
    // A missing device ID does not fail the call: the message is shown and the job still starts.
    if (check == kNoDeviceId) {
        port->flags.Set(kPortNotConnectedShown);
        ShowNotConnected(port);
    } else {
        port->flags.Clear(kPortNotConnectedShown);
    }
    if (!port->flags.Has(kPortNoStatus) && !StartStatusThread(port)) {
        // Without a thread nobody answers the waiting logic: the job goes to
        // the printer as to one that reports no status.
        port->flags.Clear(kPortStatusCapable);
        port->flags.Set(kPortNoStatus);
        job->flags.Clear(kJobSyncFirstWrite);
    }
    // Takes the port's token for the length of the job. EndDocPort clears JobActive before it sets
    // the event, so a new job can get this far early and wait here for the old one to finish.
    WaitForSingleObject(port->portReady, INFINITE);
    return TRUE;
}

BOOL EndDocPort(HANDLE handle) {
    LangPort* port = PortFromHandle(handle);
    if (!port) return FALSE;
    // The reference keeps the entry readable to the end of the function, even after EndJobs has
    // removed it from the list.
    JobRef job = NewestJob(port);
    if (job && job->flags.Has(kJobDataStarted)) {
        // The closing command goes out only for a job in its print phase; clearing the flag keeps
        // it from being sent twice.
        if (job->flags.Has(kJobPrintPhase)) {
            WriteCommand(port, kPrintEnd);
            job->flags.Clear(kJobPrintPhase);
        }
        // A job that has sent data stays in the list and is only marked as no longer started.
        job->flags.Clear(kJobStarted);
    }
    if (!port->isUsb) QueryDeviceIdOnce(port);
    // OpenPortEx accepts a lower monitor without this entry, hence the test.
    if (port->lower.pfnEndDocPort) port->lower.pfnEndDocPort(port->lowerPort);
    // A job that never sent data is ended at once. EndJobs also takes any entries older than it.
    if (job && !job->flags.Has(kJobDataStarted)) EndJobs(port, job->jobId);

    port->flags.Clear(kPortJobActive);
    if (port->flags.Has(kPortThreadActive)) StopStatusThread(port, kEndDocPause, kEndDocLimit);
    // Returned after the thread has been told to stop, which releases a waiting StartDocPort or
    // memory query.
    SetEvent(port->portReady);
    port->portStatus.store(0);
    ClearPortStatus(port);
    return TRUE;
}

}  // namespace luma::langmon
