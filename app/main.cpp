// lumetra-app: the VELDRAN LUMETRA-DX as an IPP Everywhere printer, with
// PAPPL's sub-commands (server, add, printers, jobs, submit, status,
// shutdown, devices, drivers, ...).
#include <dlfcn.h>
#include <pappl/pappl.h>

#include "app_system.h"
#include "device_uris.h"
#include "lumetra_driver.h"
#include "requested_attributes.h"

// PAPPL 1.3 has no hook before it answers an attribute request, so the
// program's own ippCreateRequestedArray, which the dynamic linker binds
// PAPPL's calls to ahead of libcups's, widens libcups's list by the driver's
// vendor attributes.
extern "C" cups_array_t* ippCreateRequestedArray(ipp_t* request) {
    using Create = cups_array_t* (*)(ipp_t*);
    static const Create libcups =
        reinterpret_cast<Create>(dlsym(RTLD_NEXT, "ippCreateRequestedArray"));
    cups_array_t* requested = libcups ? libcups(request) : nullptr;
    luma::app::WidenByVendorAttributes(requested, request);
    return requested;
}

int main(int argc, char* argv[]) {
    luma::app::RegisterDeviceSchemes();
    int count = 0;
    pappl_pr_driver_t* drivers = luma::app::Drivers(&count);
    return papplMainloop(argc, argv, "1.0.0", "VELDRAN LUMETRA-DX &middot; lumetra-app", count,
                         drivers, &luma::app::AutoAddCallback, &luma::app::DriverCallback, nullptr,
                         nullptr, &luma::app::CreateSystem, nullptr, nullptr);
}
