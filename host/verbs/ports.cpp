// lumetra ports: the ports the SCSI port monitor lists (EnumPorts level 2),
// real SCSI printers on SCSI generic among them, with the machine's USB and
// parallel printer devices and the port names they get; and `ports configure PORT`: the port's
// settings dialog, as the spooler's port pages open it through the monitor's ConfigurePort.
#include <cstdio>
#include <string>
#include <vector>

#include "host/core/port_monitors.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/dialog_input.h"
#include "host/verbs/verbs.h"
#include "platform/error.h"
#include "platform/linux_devices.h"
#include "platform/module.h"
#include "platform/monitor.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/services/text.h"
#include "platform/ui_automation.h"
#include "resources/lumaport_ids.h"
#include "settings/port_time_out.h"

namespace luma::host {
namespace {

// Fills the caller's buffer with PORT_INFO_2W records and returns copies of the port names. The
// buffer belongs to the caller because the records' text pointers lead into it, and RunPorts goes
// on to read them.
std::vector<std::u16string> ListPorts(MONITOR& monitor, std::vector<BYTE>& buffer,
                                      DWORD& returned) {
    if (!monitor.pfnEnumPorts)
        throw Error::System("lumaport.so lists no ports; rebuild the project");
    DWORD needed = 0;
    returned = 0;
    // The first call normally has an empty buffer and fails, reporting the size it needs. If that
    // is 600, the buffer grows to 600 and the call is repeated; a list that grows in between just
    // takes another round.
    while (!monitor.pfnEnumPorts(nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()),
                                 &needed, &returned)) {
        // Any other error ends the loop. So does a needed size that already fits, since growing
        // the buffer would change nothing and the loop would never finish.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size())
            throw Error::Device("the port monitor cannot list its ports (error " +
                                std::to_string(GetLastError()) + ")");
        buffer.resize(needed);
    }
    std::vector<std::u16string> names;
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) names.emplace_back(ports[i].pPortName);
    return names;
}

// Prints the monitor's ports first, then the USB and parallel devices, which do not come from the
// monitor.
int RunPorts(HostContext& context) {
    AttachSimulatedPrinters(context);
    // Real printers join the simulated ones before lumaport looks at the buses.
    const auto real = luma::devices::FindLinuxDevices();
    luma::devices::AttachLinuxDevices(real);
    MONITOR& monitor = StartedMonitor(MonitorKind::Scsi);
    std::vector<BYTE> buffer;
    DWORD returned = 0;
    ListPorts(monitor, buffer, returned);
    // Taken only after ListPorts returns, because its resizing can move the buffer and leave an
    // earlier pointer dangling.
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    std::printf("%-24s %-36s %-12s %s\n", "PORT", "MONITOR", "DESCRIPTION", "TYPE");
    for (DWORD i = 0; i < returned; ++i) {
        std::printf("%-24s %-36s %-12s %s\n", luma::ToUtf8(ports[i].pPortName).c_str(),
                    luma::ToUtf8(ports[i].pMonitorName).c_str(),
                    luma::ToUtf8(ports[i].pDescription).c_str(),
                    (ports[i].fPortType & PORT_TYPE_WRITE) ? "write" : "-");
    }
    if (returned == 0) std::printf("(no ports: no printer was found on the SCSI buses)\n");
    for (const auto& device : real) {
        // SCSI devices were attached above and belong to the monitor's own list, so they are not
        // repeated here.
        if (device.kind == luma::devices::LinuxDevice::Scsi) continue;
        std::printf("%-24s %-36s %s\n", luma::ToUtf8(device.name).c_str(),
                    device.kind == luma::devices::LinuxDevice::Usb ? "usblp" : "ppdev",
                    (device.path + ": " + device.description).c_str());
    }
    return 0;
}

// An httpPort of 0 means none was asked for, and a free one is used.
struct ConfigureArgs {
    std::string port;
    std::string script;
    std::string shots;
    int httpPort = 0;
};

// The port's two values as the next job reads them.
std::string PortSettings(const std::u16string& port) {
    // Each port's settings are in a key named after the port, below the monitor's own key.
    const std::u16string path = std::u16string(kScsiMonitorKey) + u"\\" + port;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(the port has no settings)";
    // These defaults stand for any value that is missing or cannot be read as a DWORD.
    DWORD enabled = 1;
    DWORD seconds = luma::settings::kDefaultTimeOutSeconds;
    // Pairs each value name with the local it fills, so both go through the same checks.
    for (auto [name, value] :
         {std::pair{u"EnableTimeOut", &enabled}, std::pair{u"TimeOutSec", &seconds}}) {
        DWORD data = 0;
        DWORD size = sizeof data;
        // The value lands in a scratch variable and is copied only if the read succeeded with
        // exactly four bytes. A two-byte value, for instance, leaves the default in place. The
        // stored type is not asked for.
        if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&data), &size) ==
                ERROR_SUCCESS &&
            size == sizeof data)
            *value = data;
    }
    RegCloseKey(key);
    return std::string("time-out ") + (enabled ? "on" : "off") + ", " + std::to_string(seconds) +
           " seconds";
}

// Checks the script and the port, runs the monitor's dialog under a DialogInput, then reports the
// outcome to both the terminal and the browser's page.
int RunConfigure(HostContext& context, const ConfigureArgs& args) {
    EnsureReadyMadePrinters(context);
    // The last field is the language, left empty so that the browser page follows the user's own.
    DialogInputOptions inputOptions{args.script, args.shots, args.httpPort, ""};
    // The dialog's seconds field has no label that says what it takes.
    inputOptions.fieldRanges = {{luma::portmon::ids::port_config_dialog::kSecondsEdit, 0,
                                 luma::settings::kLongestTimeOutSeconds}};
    // A script that cannot be used stops the command here, before the monitor is started or a
    // dialog opens.
    auto runner = PrepareDialogScript(inputOptions);
    MONITOR& monitor = StartedMonitor(MonitorKind::Scsi);
    if (!monitor.pfnConfigurePort)
        throw Error::System("lumaport.so has no ConfigurePort; rebuild the project");
    std::vector<BYTE> buffer;
    DWORD returned = 0;
    const std::u16string port = luma::ToUtf16(args.port);
    const auto ports = ListPorts(monitor, buffer, returned);
    // The name must match a listed port exactly, including case. Checking before DialogInput
    // exists means an unknown port never brings up the browser.
    if (std::find(ports.begin(), ports.end(), port) == ports.end())
        throw Error::Usage("the port monitor has no port " + args.port +
                           "; `lumetra ports` lists them");
    // ConfigurePort takes a writable string, so it gets a copy and port stays intact for reading
    // the settings afterwards.
    std::u16string portName = port;
    // Must exist before ConfigurePort is called, since the dialog takes its input from here while
    // that call runs.
    DialogInput person(runner, context, inputOptions);
    const BOOL configured = monitor.pfnConfigurePort(nullptr, nullptr, portName.data());
    // Throws if an action of the script failed, in which case nothing below runs and no settings
    // are printed.
    person.DialogEnded();
    if (!configured) {
        const std::string error = "the port monitor could not configure " + args.port + " (error " +
                                  std::to_string(GetLastError()) + ")";
        // Finish comes before the throw so that the browser's page gives the real error rather
        // than its message for a session cut short.
        person.Finish({web::SessionEnd::Kind::Failed, error});
        throw Error::Refused(error);
    }
    // ConfigurePort succeeds however its dialog ended; the window model knows.
    const bool cancelled = luma::windows::LastDialogResult() == IDCANCEL;
    if (cancelled) std::printf("the dialog was cancelled\n");
    // The last line is what the port holds now: a value that could not be
    // saved is not what the dialog showed.
    const std::string stored = args.port + ": " + PortSettings(port);
    std::printf("%s\n", stored.c_str());
    person.Finish(cancelled ? web::SessionEnd{web::SessionEnd::Kind::Cancelled, ""}
                            : web::SessionEnd{web::SessionEnd::Kind::Configured, stored});
    // A cancelled dialog has its own exit code, so a calling script can tell it from a saved one,
    // though the stored settings are printed in both cases.
    return cancelled ? kExitCancelled : 0;
}

}  // namespace

void AddPortsCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto* ports = app.add_subcommand(
        "ports", "list the SCSI port monitor's ports; `ports configure PORT` sets one");
    auto args = std::make_shared<ConfigureArgs>();
    auto* configure = ports->add_subcommand(
        "configure",
        "open a port's settings dialog (time-out) in a browser, or drive it with a script");
    configure->add_option("PORT", args->port, "the port, as `lumetra ports` lists it")->required();
    configure->add_option("--script", args->script,
                          "actions, one a line (-: standard input); none: the dialog in a browser");
    // The range applies only to a port that is given, so an explicit 0 is refused while leaving
    // the option out keeps 0.
    configure
        ->add_option("--port", args->httpPort,
                     "without --script: the port of the browser's address on 127.0.0.1")
        ->check(CLI::Range(1, 65535));
    configure->add_option("--shots", args->shots, "folder for the pictures of `shot NAME`");
    configure->callback([&context, &exitCode, args] { exitCode = RunConfigure(context, *args); });
    // CLI11 runs this callback for `ports configure` as well, so the list is printed only when no
    // subcommand was parsed.
    ports->callback([&context, &exitCode, ports] {
        if (ports->get_subcommands().empty()) exitCode = RunPorts(context);
    });
}

}  // namespace luma::host
