// lumetra ports: the ports the SCSI port monitor lists (EnumPorts level 2),
// real SCSI printers on SCSI generic among them, and the machine's USB and
// parallel printer devices with the port names they get.
#include <cstdio>
#include <string>
#include <vector>

#include "host/verbs/verbs.h"
#include "platform/error.h"
#include "platform/linux_devices.h"
#include "platform/module.h"
#include "platform/monitor.h"
#include "platform/services/text.h"
#include "host/core/printer_setup.h"

namespace luma::host {
namespace {

int RunPorts(HostContext& context) {
    EnsurePrinterSetup(context);
    // Real printers join the simulated ones before lumaport looks at the buses.
    const auto real = luma::devices::FindLinuxDevices();
    luma::devices::AttachLinuxDevices(real);
    HMODULE module = LoadLibraryW(u"lumaport.so");
    if (!module) throw CommandError("cannot load lumaport.so beside the program; build the project first");
    auto initialize = reinterpret_cast<InitializePrintMonitorProc>(GetProcAddress(module, "InitializePrintMonitor"));
    if (!initialize) throw CommandError("lumaport.so has no InitializePrintMonitor; rebuild the project");
    std::u16string key = kScsiMonitorKey;
    LPMONITOREX monitor = initialize(key.data());
    if (!monitor || !monitor->Monitor.pfnEnumPorts) throw CommandError("lumaport.so did not start");

    DWORD needed = 0;
    DWORD returned = 0;
    std::vector<BYTE> buffer;
    while (!monitor->Monitor.pfnEnumPorts(nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                                          &returned)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size())
            throw CommandError("the port monitor cannot list its ports (error " + std::to_string(GetLastError()) + ")");
        buffer.resize(needed);
    }
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    std::printf("%-24s %-36s %-12s %s\n", "PORT", "MONITOR", "DESCRIPTION", "TYPE");
    for (DWORD i = 0; i < returned; ++i) {
        std::printf("%-24s %-36s %-12s %s\n", luma::ToUtf8(ports[i].pPortName).c_str(),
                    luma::ToUtf8(ports[i].pMonitorName).c_str(), luma::ToUtf8(ports[i].pDescription).c_str(),
                    (ports[i].fPortType & PORT_TYPE_WRITE) ? "write" : "-");
    }
    if (returned == 0) std::printf("(no ports: no printer was found on the SCSI buses)\n");
    for (const auto& device : real) {
        if (device.kind == luma::devices::LinuxDevice::Scsi) continue;
        std::printf("%-24s %-36s %s\n", luma::ToUtf8(device.name).c_str(),
                    device.kind == luma::devices::LinuxDevice::Usb ? "usblp" : "ppdev",
                    (device.path + ": " + device.description).c_str());
    }
    return 0;
}

}  // namespace

void AddPortsCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto* ports = app.add_subcommand("ports", "list the SCSI port monitor's ports");
    ports->callback([&context, &exitCode] { exitCode = RunPorts(context); });
}

}  // namespace luma::host
