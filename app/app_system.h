// The PAPPL system of lumetra-app: its state in the state folder, listening
// on loopback only, the two drivers, the photo filters, and on first start
// the two ready-made simulated printers.
#pragma once

#include <pappl/pappl.h>

namespace luma::app {

inline constexpr char kScsiQueue[] = "lumetra-scsi";
inline constexpr char kUsbQueue[] = "lumetra-usb";

// papplMainloop's system callback. Null, after one line on stderr, when the
// options are wrong or the state folder cannot be made.
pappl_system_t* CreateSystem(int numOptions, cups_option_t* options, void* context);

}  // namespace luma::app
