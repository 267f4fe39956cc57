// "Property Sheets" on each printer's web page: the link opens the driver's
// document sheet in the browser front end of the property sheets, run as a
// child `lumetra properties` on the same state folder with fixed arguments
// (no shell; the only names passed are the spooler printer's and the app's
// own files). The browser is sent on to the sheet's private loopback
// address; once the person presses OK the confirmed record becomes the
// printer's printing preferences and its IPP defaults.
#pragma once

#include <pappl/pappl.h>

#include <filesystem>
#include <string>

namespace luma::app {

struct SheetLinkConfig {
    std::filesystem::path stateDir;
    std::filesystem::path workDir;  // where the confirmed records are written
    std::string language;           // "en", "ja" or empty
};

// Once, before any printer gets its link.
void ConfigureSheetLink(const SheetLinkConfig& config);

// Adds the link and the page behind it to a printer.
void AddSheetLink(pappl_printer_t* printer);

}  // namespace luma::app
