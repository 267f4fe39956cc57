/*
 * Holds the calling thread until the job can go on or is cancelled. Each turn wakes the status
 * thread and waits for its poll, which leaves its findings in the job's flags and the port's
 * messageId; the turn then decides from these. An error shows a message box, where Retry leads to
 * another poll and other answers cancel.
 */
#include "LangMonitor/printer_wait.h"

#include "LangMonitor/block_writer.h"
#include "LangMonitor/job_list.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_status.h"
#include "LangMonitor/printer_messages.h"
#include "LangMonitor/status_table.h"
#include "LangMonitor/status_thread.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kTurnSpacing = 1000;
inline constexpr DWORD kAfterRequest = 200;
inline constexpr DWORD kAfterUnansweredRequest = 2000;
inline constexpr DWORD kPollLimit = 30000;
inline constexpr DWORD kBusyPause = 500;
inline constexpr DWORD kHighTemperaturePause = 1000;

}  // namespace

DWORD WaitForPrinter(LangPort* port, bool sendRequest) {
    JobRef job = NewestJob(port);
    if (!job) return ERROR_PRINT_CANCELLED;
    if (sendRequest) {
        if (!SendStatusRequest(port)) return ERROR_PRINT_CANCELLED;
        Sleep(kAfterRequest);
    }
    DWORD okTime = GetTickCount();
    // Set back by one spacing so that the first turn starts without a pause.
    DWORD lastTurn = okTime - kTurnSpacing;

    for (;;) {
        DWORD sinceLast = GetTickCount() - lastTurn;
        if (sinceLast < kTurnSpacing) Sleep(kTurnSpacing - sinceLast);

        port->messageId.store(kMessageNoError);
        job->flags.Clear(kJobPrinterReady | kJobCancelJob);
        HANDLE done = port->statusDone.load();
        if (!done) return ERROR_PRINT_CANCELLED;  // no status thread to ask
        // Reset before the wake: a signal left by an earlier poll would end the wait below before
        // the new poll has run.
        ResetEvent(done);
        if (!WakeStatusThread(port)) return ERROR_PRINT_CANCELLED;
        lastTurn = GetTickCount();
        // A poll may take up to about 90 seconds, so this can expire while it is still working;
        // ShowNotResponding then waits for its end.
        if (WaitForSingleObject(done, kPollLimit) != WAIT_OBJECT_0) return ShowNotResponding(port);

        if (job->flags.Has(kJobStatusKnown)) {
            sendRequest = true;
        } else if (static_cast<DWORD>(lastTurn - okTime) > Settings().readTimeout) {
            // This poll left no known status, and more than readTimeout has passed since the start
            // or the last Retry. Outside the print phase, message 2002 reaches the box below and
            // cancels the job.
            port->messageId.store(kMessageNotConnected);
            port->portStatus.store(PORT_STATUS_OFFLINE);
            ReportPortStatus(port, PORT_STATUS_OFFLINE, PORT_STATUS_TYPE_ERROR);
        } else {
            if (sendRequest) {
                SendStatusRequest(port);
                Sleep(kAfterUnansweredRequest);
            }
            continue;
        }

        // Decide on the status the poll left.
        DWORD message = port->messageId.load();
        // Comes before the message check, so an error reported during a print ends the wait
        // without a box.
        if (job->flags.Has(kJobPrintPhase)) {
            port->messageId.store(kMessageNoError);
            return 0;
        }
        // ReadyConfirmed is not set here; WritePort sees the busy flag and takes no data this
        // time.
        if (job->flags.Has(kJobPrinterBusy)) {
            Sleep(kBusyPause);
            return 0;
        }
        if (message == kMessageHighTemperature) {
            Sleep(kHighTemperaturePause);
            return 0;
        }
        if (message > kMessageNoError) {
            job->flags.Clear(kJobReadyConfirmed);
            if (ShowPrinterMessage(message) != IDRETRY) {
                job->flags.Set(kJobCancelJob);
            } else {
                // Zero lets the next poll report the same fault again, since DecodeStatus reports
                // only a changed status.
                port->portStatus.store(0);
                ClearPortStatus(port);
                if (!SendStatusRequest(port)) return ERROR_PRINT_CANCELLED;
                Sleep(kAfterRequest);
                okTime = GetTickCount();
            }
        }
        if (job->flags.Has(kJobPrinterReady)) {
            job->flags.Set(kJobReadyConfirmed);
            return 0;
        }
        if (job->flags.Has(kJobCancelJob) || !port->flags.Has(kPortThreadRun))
            return ERROR_PRINT_CANCELLED;
    }
}

}  // namespace luma::langmon
