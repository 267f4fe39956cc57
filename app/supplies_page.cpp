/*
 * Registers an HTML page under a printer's own path and answers requests for it. The printer's ID,
 * not its pointer, travels as the callback data, so a request looks the printer up anew and gets a
 * 404 if it is no longer found.
 */
#include "supplies_page.h"

#include <cstdint>
#include <mutex>
#include <set>

namespace luma::app {
namespace {

bool SuppliesPage(pappl_client_t* client, void* data) {
    pappl_printer_t* printer =
        papplSystemFindPrinter(papplClientGetSystem(client), nullptr,
                               static_cast<int>(reinterpret_cast<std::intptr_t>(data)), nullptr);
    // Any method other than GET gets the same 404 as an unknown printer.
    if (!printer || papplClientGetMethod(client) != HTTP_STATE_GET)
        return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    papplClientHTMLPrinterHeader(client, printer, "Supplies", 0, nullptr, nullptr);
    papplClientHTMLPuts(client,
                        "<div class=\"row\"><div class=\"col-12\"><p>This printer does not report "
                        "the levels of its ink sheets or paper: neither model of the LUMETRA-DX "
                        "tells them over its status protocol. When a supply runs out, the printer "
                        "page shows it.</p></div></div>\n");
    papplClientHTMLPrinterFooter(client);
    return true;
}

}  // namespace

void AddSuppliesPage(pappl_printer_t* printer) {
    static std::mutex mutex;
    static std::set<int> added;
    {
        std::lock_guard lock(mutex);
        // For an ID already in the set, insert reports false and the call ends before a second
        // callback is registered. The lock guards only the set.
        if (!added.insert(papplPrinterGetID(printer)).second) return;
    }
    char path[256];
    papplPrinterGetPath(printer, "supplies", path, sizeof path);
    papplSystemAddResourceCallback(
        papplPrinterGetSystem(printer), path, "text/html", &SuppliesPage,
        reinterpret_cast<void*>(static_cast<std::intptr_t>(papplPrinterGetID(printer))));
}

}  // namespace luma::app
