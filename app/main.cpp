// lumetra-app: the VELDRAN LUMETRA-DX as an IPP Everywhere printer, with
// PAPPL's sub-commands (server, add, printers, jobs, submit, status,
// shutdown, devices, drivers, ...).
#include <pappl/pappl.h>

#include <cstring>

#include "app_system.h"
#include "device_uris.h"
#include "lumetra_driver.h"

int main(int argc, char* argv[]) {
    luma::app::RegisterDeviceSchemes();
    int count = 0;
    pappl_pr_driver_t* drivers = luma::app::Drivers(&count);
    // PAPPL lists the drivers of the system it would serve with; ours are
    // fixed, so `drivers` needs no system, state folder or spool.
    const bool listsDrivers = argc > 1 && std::strcmp(argv[1], "drivers") == 0;
    return papplMainloop(argc, argv, "1.0.0", "VELDRAN LUMETRA-DX &middot; lumetra-app", count,
                         drivers, &luma::app::AutoAddCallback, &luma::app::DriverCallback, nullptr,
                         nullptr, listsDrivers ? nullptr : &luma::app::CreateSystem, nullptr,
                         nullptr);
}
