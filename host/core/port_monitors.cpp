/*
 * Loads the two port monitor libraries and hands out their function tables. The first request for
 * a kind loads its library and calls InitializePrintMonitor with that kind's registry key; the
 * table is then cached, so later callers share one started monitor. Listing the SCSI ports and
 * finding one by address go through that same cached table.
 */
#include "host/core/port_monitors.h"

#include <map>
#include <mutex>

#include "error/error.h"
#include "host/core/printer_setup.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

MONITOR& Start(MonitorKind kind) {
    const char16_t* file = kind == MonitorKind::Scsi ? u"lumaport.so" : u"lumalangmon.so";
    const std::string name = luma::ToUtf8(file);
    HMODULE module = LoadLibraryW(file);
    if (!module)
        throw Error::System("cannot load " + name + " beside the program; build the project first");
    auto initialize = reinterpret_cast<InitializePrintMonitorProc>(
        GetProcAddress(module, "InitializePrintMonitor"));
    if (!initialize)
        throw Error::System(name + " has no InitializePrintMonitor; rebuild the project");
    std::u16string key = kind == MonitorKind::Scsi ? kScsiMonitorKey : kLangMonitorKey;
    LPMONITOREX table = initialize(key.data());
    if (!table) throw Error::System(name + " did not start");
    return table->Monitor;
}

}  // namespace

MonitorKind MonitorForDriver(const std::u16string& driverName) {
    return luma::EqualsIgnoreCase(driverName, kScsiDriverName) ? MonitorKind::Scsi
                                                               : MonitorKind::LanguageMonitor;
}

MONITOR& StartedMonitor(MonitorKind kind) {
    static std::mutex mutex;
    static std::map<MonitorKind, MONITOR*> started;
    std::lock_guard lock(mutex);
    // A kind not seen yet gets a null entry here. If Start throws, the entry stays null and the
    // next call tries again. The lock is held across Start, so two threads cannot start one
    // library twice.
    MONITOR*& monitor = started[kind];
    if (!monitor) monitor = &Start(kind);
    return *monitor;
}

std::vector<std::u16string> ScsiMonitorPorts() {
    MONITOR& monitor = StartedMonitor(MonitorKind::Scsi);
    if (!monitor.pfnEnumPorts)
        throw Error::System("lumaport.so lists no ports; rebuild the project");
    DWORD needed = 0, returned = 0;
    // Asks only for the size, with no buffer; the second call fills one of that size.
    monitor.pfnEnumPorts(nullptr, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!monitor.pfnEnumPorts(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                              &returned))
        throw Error::Device("the port monitor cannot list its ports (error " +
                            std::to_string(GetLastError()) + ")");
    std::vector<std::u16string> names;
    const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) names.emplace_back(ports[i].pName);
    return names;
}

std::optional<std::u16string> ScsiPortAt(const std::string& address) {
    // The parentheses are part of the search: "1:0:4" finds "(1:0:4)" but not "(1:0:41)" or
    // "(11:0:4)".
    for (const std::u16string& port : ScsiMonitorPorts())
        if (luma::ToUtf8(port).find("(" + address + ")") != std::string::npos) return port;
    return std::nullopt;
}

}  // namespace luma::host
