// lumetra-app: the VELDRAN LUMETRA-DX as an IPP Everywhere printer, with
// PAPPL's sub-commands (server, add, printers, jobs, submit, status,
// shutdown, devices, drivers, ...).
#include <pappl/pappl.h>
#include <stdlib.h>

#include <cstring>

#include "app_config.h"
#include "app_system.h"
#include "device_uris.h"
#include "lumetra_driver.h"

int main(int argc, char* argv[]) {
    // PAPPL lists the drivers of the system it would serve with; ours are
    // fixed, so `drivers` needs no system, state folder or spool.
    const bool listsDrivers = argc > 1 && std::strcmp(argv[1], "drivers") == 0;
    // PAPPL puts the sub-commands' socket in $SNAP_COMMON when it is set
    // (else one per user, or one /run/lumetra-app.sock for root, shared by
    // every server): the state folder's own. (Without a system PAPPL would
    // make its own folder there.)
    if (!listsDrivers) {
        const auto sockets = luma::app::AppDirOf(luma::app::StateDirOfArguments(argc, argv));
        setenv("SNAP_COMMON", sockets.c_str(), 1);
    }
    luma::app::RegisterDeviceSchemes();
    int count = 0;
    pappl_pr_driver_t* drivers = luma::app::Drivers(&count);
    return papplMainloop(argc, argv, "1.0.0", "VELDRAN LUMETRA-DX &middot; lumetra-app", count,
                         drivers, &luma::app::AutoAddCallback, &luma::app::DriverCallback, nullptr,
                         nullptr, listsDrivers ? nullptr : &luma::app::CreateSystem, nullptr,
                         nullptr);
}
