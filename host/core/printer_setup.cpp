/*
 * Installs the ready-made simulated printers and makes sure that the default printer exists. Each
 * printer is looked up by name first and added only when absent, so running the installation again
 * leaves those already there as they are.
 */
#include "host/core/printer_setup.h"

#include "error/error.h"
#include "host/core/port_monitors.h"
#include "platform/services/spooler_service.h"

namespace luma::host {
namespace {

// Joins port, path and target with colons, so 2, 0 and 5 give "2:0:5". The same text serves the
// port lookup and the error message.
std::string AddressText(const luma::devices::ScsiAddress& address) {
    return std::to_string(address.portNumber) + ":" + std::to_string(address.pathId) + ":" +
           std::to_string(address.targetId);
}

}  // namespace

bool ReadyMadePrintersInstalled() {
    auto& spooler = luma::spooler::Spooler::Instance();
    return spooler.FindPrinter(kScsiPrinterName) && spooler.FindPrinter(kLptPrinterName) &&
           spooler.FindPrinter(kParallelPrinterName);
}

void InstallReadyMadePrinters() {
    auto& spooler = luma::spooler::Spooler::Instance();
    // Records whether the SCSI or LPT printer was added in this run, which later decides if the
    // default is set anew.
    bool created = false;
    if (!spooler.FindPrinter(kScsiPrinterName)) {
        const std::string address = AddressText(kScsiPrinterAddress);
        // The SCSI port is looked up by address, not by a fixed name. When it is not listed the
        // throw comes before any printer has been added.
        const auto port = ScsiPortAt(address);
        if (!port) throw Error::Device("lumaport lists no port for the SCSI printer at " + address);
        created |= spooler.AddPrinter(
            {kScsiPrinterName, kScsiDriverName, *port, u"SCSI model, simulated", {}});
    }
    if (!spooler.FindPrinter(kLptPrinterName)) {
        created |= spooler.AddPrinter(
            {kLptPrinterName, kLptDriverName, kLptPortName, u"LPT/USB model, simulated", {}});
    }
    // Added to older state folders too: it takes nothing from the other two.
    if (!spooler.FindPrinter(kParallelPrinterName)) {
        // The result is left out of `created` on purpose of the rule below: adding only this
        // printer does not move a default that is still valid.
        spooler.AddPrinter({kParallelPrinterName,
                            kLptDriverName,
                            kParallelPortName,
                            u"LPT/USB model on a parallel port, simulated",
                            {}});
    }
    auto current = spooler.DefaultPrinter();
    if (created || !current || !spooler.FindPrinter(*current))
        spooler.SetDefaultPrinter(kScsiPrinterName);
}

// Only forms the path; the folder is not created here.
std::filesystem::path PrintoutsFolder(const HostContext& context) {
    return context.stateDir / "printouts";
}

}  // namespace luma::host
