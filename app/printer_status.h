// The printer's messages as IPP users see them. The port monitors show a
// message box for each printer error ("Paper empty.", "Door is opened.",
// ...); lumetra-app answers those boxes itself: the message becomes the
// printer's state reasons and the job's message, the job waits
// ("printer-stopped"), and the box is answered Retry after a pause so that
// the monitor looks again (the designed Retry: the job goes on by itself
// once the printer is ready), or Cancel once the job was cancelled. The
// printer's printer-state-message stays PAPPL's: PAPPL 1.3 writes it from
// the printer's state ("Idle.", "Printing.", "Stopped.") and has no call to
// change it, and a second one would make the answer invalid.
#pragma once

#include <pappl/pappl.h>

#include <memory>
#include <string>

#include "platform/types.h"

namespace luma::app {

class CancelSwitch;

// The IPP reason a message of the driver stands for: found by the message's
// text among the monitors' own strings (ids of lumaport or lumalangmon).
pappl_preason_t ReasonForMessage(const std::u16string& text);

// Installs the answering of message boxes, once per process. The port
// states of a job come through its session (job_session.h).
void InstallStatusReporting(int retryIntervalMs);

// The job whose delivery runs now (one at a time), for the answers above.
class StatusScope {
  public:
    // A message box is answered Cancel once the job is cancelled in PAPPL or
    // through `cancel`.
    StatusScope(pappl_job_t* job, pappl_printer_t* printer, std::shared_ptr<CancelSwitch> cancel);
    ~StatusScope();
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;
    // The printer took data again, or its port reports it ready: its problem is over.
    static void PrinterMoving();
};

}  // namespace luma::app
