// The handles that CreateFileW gives for SCSI device names. CloseHandle asks
// this table first; a handle it does not know belongs to another family.
#pragma once

#include "platform/types.h"

namespace luma::devices::detail {

// Closes the handle when it is an open SCSI device; false when it is not one.
bool CloseScsiDeviceHandle(HANDLE handle);

}  // namespace luma::devices::detail
