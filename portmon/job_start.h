// The start of a job on an open port once the port list is fresh (what
// StartDocPort does after refreshing it): the spooler's printer opened, the
// parser set to poll first, the port's time-out read.
#pragma once

#include "platform/types.h"
#include "portmon/scsi_port.h"

namespace luma::portmon {

// With the monitor lock held. False (the port as it was) when the printer
// cannot be opened; the error is OpenPrinterW's.
bool BeginJob(ScsiPort& port, LPWSTR printerName, DWORD jobId);

}  // namespace luma::portmon
