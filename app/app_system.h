// The PAPPL system of lumetra-app: its state in the state folder, listening
// on loopback (or with listen=lan on the network, over TLS too, advertised
// over DNS-SD), the two drivers, the photo filters, and on first start the
// two ready-made simulated printers.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace luma::app {

inline constexpr char kScsiQueue[] = "lumetra-scsi";
inline constexpr char kUsbQueue[] = "lumetra-usb";

// papplMainloop's system callback. Ends the process with one line on stderr
// and exit status 1 when the options are wrong, the state folder cannot be
// made or another server holds it (state_lock.h).
pappl_system_t* CreateSystem(int numOptions, cups_option_t* options, void* context);

// Where the server keeps its TLS key and certificate: the app's state
// folder ("DIR/app/ssl"), not libcups's default for root, /etc/cups/ssl.
// Empty before CreateSystem.
const std::string& CredentialsFolder();

}  // namespace luma::app
