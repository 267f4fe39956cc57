// lumetra printers: the printers of the state folder, their model, port,
// status and which one is the default.
#include <cstdio>
#include <iostream>

#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/verbs.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

// Prints one table row for each printer the spooler knows, then the folder of the printouts.
// RunPrinters attaches the simulated printers before it reads the list, and asks ModelOf and
// StatusOf for the columns that need the driver or the device. Both answer with a word for what
// they cannot find, so an unknown model or an absent device still gets its row.
std::string ModelOf(const LumauiClient& lumaui, const luma::spooler::PrinterRecord& printer) {
    try {
        OpenedPrinter opened(printer.name);
        auto record = lumaui.FormRecord(opened.Handle(), nullptr);
        if (!record) return "unknown";
        switch (record->dmPrivate.modelNumber) {
            case 1:
                return "SCSI";
            case 2:
                return "LPT/USB";
            default:
                return "unknown";
        }
    } catch (const Error&) {
        // An Error from one printer costs only its model column; the listing goes on.
        return "unknown";
    }
}

// Whether a device answers behind the port: an SCSI port names its
// address "NAME(adapter:bus:target)", an LPT/USB port its device.
std::string StatusOf(const luma::spooler::PrinterRecord& printer) {
    const std::string port = luma::ToUtf8(printer.portName);
    unsigned adapter = 0, bus = 0, target = 0;
    char close = 0;
    // The last parenthesis is taken, so a port name may contain others before the address.
    auto open = port.rfind('(');
    // Four conversions mean three numbers and one more character. "A(0:1:4)" gives 0, 1, 4 and
    // ')'; "A(0:1)" stops after two and is looked up as a parallel device.
    if (open != std::string::npos &&
        std::sscanf(port.c_str() + open, "(%u:%u:%u%c", &adapter, &bus, &target, &close) == 4 &&
        close == ')') {
        for (const auto& name : luma::devices::ScsiDeviceNames()) {
            auto device = luma::devices::FindScsiDevice(name);
            if (!device) continue;
            auto address = device->Address();
            if (address.portNumber == adapter && address.pathId == bus &&
                address.targetId == target)
                return device->Present() ? "ready" : "not connected";
        }
        // A port with a full SCSI address is not tried as a parallel device.
        return "not connected";
    }
    auto device = luma::devices::FindParallelDevice(printer.portName);
    return device && device->Present() ? "ready" : "not connected";
}

int RunPrinters(HostContext& context) {
    AttachSimulatedPrinters(context);
    auto& spooler = luma::spooler::Spooler::Instance();
    auto fallback = spooler.DefaultPrinter();
    LumauiClient lumaui;
    std::printf("%-30s %-8s %-16s %-14s %s\n", "NAME", "MODEL", "PORT", "STATUS", "DEFAULT");
    for (const auto& printer : spooler.Printers()) {
        // Without a default printer no row says yes.
        bool isDefault = fallback && luma::EqualsIgnoreCase(*fallback, printer.name);
        // The temporary strings live until printf returns, so their pointers hold. The widths are
        // minimums: a longer name shifts its row and is not cut.
        std::printf("%-30s %-8s %-16s %-14s %s\n", luma::ToUtf8(printer.name).c_str(),
                    ModelOf(lumaui, printer).c_str(), luma::ToUtf8(printer.portName).c_str(),
                    StatusOf(printer).c_str(), isDefault ? "yes" : "");
    }
    std::printf("printouts: %s\n", PrintoutsFolder(context).string().c_str());
    return 0;
}

}  // namespace

void AddPrintersCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto* printers =
        app.add_subcommand("printers", "list the printers: name, model, port, status, default");
    printers->callback([&context, &exitCode] { exitCode = RunPrinters(context); });
}

}  // namespace luma::host
