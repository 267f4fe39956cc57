// lumetra-app: the VELDRAN LUMETRA-DX as an IPP Everywhere printer, with
// PAPPL's sub-commands (server, add, printers, jobs, submit, status,
// shutdown, devices, drivers, ...).
#include <pappl/pappl.h>

#include "app_system.h"
#include "device_uris.h"
#include "lumetra_driver.h"

int main(int argc, char* argv[]) {
    luma::app::RegisterDeviceSchemes();
    int count = 0;
    pappl_pr_driver_t* drivers = luma::app::Drivers(&count);
    return papplMainloop(argc, argv, "1.0.0", "VELDRAN LUMETRA-DX &middot; lumetra-app", count,
                         drivers, &luma::app::AutoAddCallback, &luma::app::DriverCallback, nullptr,
                         nullptr, &luma::app::CreateSystem, nullptr, nullptr);
}
