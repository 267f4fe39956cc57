// The job-stream parser of an open port: escape commands and their
// parameters, collected across WritePort calls and turned into SCSI commands.
#pragma once

#include <cstdint>

#include "portmon/scsi_port.h"

namespace luma::portmon {

// Runs over the bytes; *consumed gets how many it took. Returns 0, or the
// error that ended the run (ERROR_PRINT_CANCELLED, ERROR_CAN_NOT_COMPLETE,
// ERROR_OUTOFMEMORY). A printer that asked to be left alone ends the run
// early without an error.
DWORD ParseJobStream(ScsiPort& port, const std::uint8_t* data, DWORD length, DWORD* consumed);

// Discards a parameter being collected and its buffer (end of a job).
void DiscardCollection(ScsiPort& port);

}  // namespace luma::portmon
