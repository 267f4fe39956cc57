// Six things PAPPL 1.3 gives no hook for, put right where PAPPL calls
// libcups or itself: the program's own definitions of these
// functions are what the dynamic linker binds PAPPL's calls to, ahead of
// the libraries' own, which they call in turn. Linked into the program
// only, never into a library or a test.
#include <dlfcn.h>
#include <pappl/pappl.h>

#include "app_system.h"
#include "job_cancel.h"
#include "queue_order.h"
#include "requested_attributes.h"

namespace {

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// libcups's list of requested attributes, widened by the driver's vendor
// attributes (see requested_attributes.h).
extern "C" cups_array_t* ippCreateRequestedArray(ipp_t* request) {
    using Create = cups_array_t* (*)(ipp_t*);
    static const Create libcups = Next<Create>("ippCreateRequestedArray");
    cups_array_t* requested = libcups ? libcups(request) : nullptr;
    luma::app::WidenByVendorAttributes(requested, request);
    return requested;
}

// PAPPL answers printer-id with the number a printer was created with, so a
// printer created with 0 ("the next one", as PAPPL's own Create-Printer,
// `lumetra-app add` and a first start do) says 0 until the state file gives
// it its number on the next start. Each gets the next number here instead,
// and since PAPPL does not count a number it is given, the next moves on.
extern "C" pappl_printer_t* papplPrinterCreate(pappl_system_t* system, int printerId,
                                               const char* name, const char* driver,
                                               const char* deviceId, const char* uri) {
    using Create = pappl_printer_t* (*)(pappl_system_t*, int, const char*, const char*, const char*,
                                        const char*);
    static const Create pappl = Next<Create>("papplPrinterCreate");
    if (!pappl) return nullptr;
    if (printerId != 0) return pappl(system, printerId, name, driver, deviceId, uri);
    const int id = papplSystemGetNextPrinterID(system);
    pappl_printer_t* printer = pappl(system, id, name, driver, deviceId, uri);
    if (printer && papplSystemGetNextPrinterID(system) <= id)
        papplSystemSetNextPrinterID(system, id + 1);
    return printer;
}

// PAPPL names no folder for its TLS key and certificate, and libcups's
// default for root is /etc/cups/ssl, the system's: the app keeps them in its
// own state folder.
extern "C" int cupsSetServerCredentials(const char* path, const char* commonName, int autoCreate) {
    using Set = int (*)(const char*, const char*, int);
    static const Set libcups = Next<Set>("cupsSetServerCredentials");
    if (!libcups) return 0;
    const std::string& own = luma::app::CredentialsFolder();
    return libcups(path || own.empty() ? path : own.c_str(), commonName, autoCreate);
}

// With an auth-service PAPPL asks everyone for a password, also to print;
// phones on the network print without one, as they expect. A print check
// (the only one that allows remote clients) of a printer without a print
// group is let through; a printer's print group, the web pages that change
// anything and the administrative operations stay PAPPL's to decide.
extern "C" http_status_t _papplClientIsAuthorizedForGroup(pappl_client_t* client, bool allowRemote,
                                                          const char* group, gid_t groupId) {
    using Check = http_status_t (*)(pappl_client_t*, bool, const char*, gid_t);
    static const Check pappl = Next<Check>("_papplClientIsAuthorizedForGroup");
    if (allowRemote && (!group || !*group)) return HTTP_STATUS_CONTINUE;
    return pappl ? pappl(client, allowRemote, group, groupId) : HTTP_STATUS_FORBIDDEN;
}

// Cancel-Job (and every other cancel): the job being delivered is cancelled
// at the printer first, and in PAPPL only when nothing of it printed (see
// job_cancel.h).
extern "C" void papplJobCancel(pappl_job_t* job) { luma::app::CancelJob(job); }

// PAPPL's look for a printer's next job, one at a time, so that no job is
// started twice (see queue_order.h).
extern "C" void _papplPrinterCheckJobs(pappl_printer_t* printer) {
    using Check = void (*)(pappl_printer_t*);
    static const Check pappl = Next<Check>("_papplPrinterCheckJobs");
    if (pappl) luma::app::CheckJobsOnce(printer, pappl);
}
