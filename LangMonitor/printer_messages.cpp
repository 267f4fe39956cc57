/*
 * Shows the printer's messages and carries out what follows from them. The two fatal cases record
 * their messageId, set the port offline and block in a message box, and only then flag the newest
 * job for cancelling. The calling thread is held until the box is answered.
 */
#include "LangMonitor/printer_messages.h"

#include "LangMonitor/job_list.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_status.h"
#include "LangMonitor/status_table.h"
#include "platform/error.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/spooler.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kNotRespondingRepeat = 15000;
inline constexpr UINT kBoxBase = MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONEXCLAMATION;

void ReportOffline(LangPort* port) {
    // Stored first, so the port counts as offline even when SetPortW fails.
    port->portStatus.store(PORT_STATUS_OFFLINE);
    ReportPortStatus(port, PORT_STATUS_OFFLINE, PORT_STATUS_TYPE_ERROR);
}

}  // namespace

UINT MessageStyle(DWORD id) {
    // 2002 gets OK only, 2008 gets Retry and Cancel. An OK-only box cannot answer IDRETRY, so
    // WaitForPrinter cancels the job after it.
    bool okOnly = id < 2003 || id == kMessageNotResponding;
    return kBoxBase | (okOnly ? MB_OK : MB_RETRYCANCEL);
}

int ShowPrinterMessage(DWORD id) {
    WCHAR text[kMessageBufferSize] = {};
    LoadStringW(MonitorModule(), id, text, kMessageBufferSize);
    return MessageBoxW(nullptr, text, nullptr, MessageStyle(id));
}

void ShowNotConnected(LangPort* port) {
    port->messageId.store(kMessageNotConnected);
    ReportOffline(port);
    ShowPrinterMessage(kMessageNotConnected);
    if (JobRef job = NewestJob(port)) job->flags.Set(kJobCancelJob);
}

DWORD ShowNotResponding(LangPort* port) {
    port->messageId.store(kMessageNotResponding);
    ReportOffline(port);
    // Without this event the box appears once. Otherwise the 15 seconds start when the box is
    // answered, and it comes back if the poll is still running.
    HANDLE done = port->statusDone.load();
    do {
        ShowPrinterMessage(kMessageNotResponding);
    } while (done && WaitForSingleObject(done, kNotRespondingRepeat) == WAIT_TIMEOUT);
    port->portStatus.store(0);
    ClearPortStatus(port);
    if (JobRef job = NewestJob(port)) job->flags.Set(kJobCancelJob);
    return ERROR_PRINT_CANCELLED;
}

}  // namespace luma::langmon
