// The printer's supplies page. PAPPL 1.3 answers printer-supply-info-uri
// with "/NAME/supplies" for every printer but makes that page only for
// printers that report supplies, which neither model does: without this
// page the link leads nowhere.
#pragma once

#include <pappl/pappl.h>

namespace luma::app {

// Adds the page to a printer, once.
void AddSuppliesPage(pappl_printer_t* printer);

}  // namespace luma::app
