/*
 * Holds the function table the spooler calls and hands it out after setting up the monitor key and
 * the port list. InitializeMonitor is not in the table, so it catches its own exceptions and
 * returns null with the last error set.
 */
#include "platform/registry.h"
#include "portmon/entry_guard.h"
#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "portmon/port_list.h"

namespace luma::portmon {
namespace {

// Entries are matched by position, so the null ones must stay to keep the later functions in their
// slots.
MONITOREX table = {
    sizeof(MONITOR),
    {
        Guarded<EnumPorts>::Call, Guarded<OpenPort>::Call,
        nullptr,  // OpenPortEx
        Guarded<StartDocPort>::Call, Guarded<WritePort>::Call, Guarded<ReadPort>::Call,
        Guarded<EndDocPort>::Call, Guarded<ClosePort>::Call, Guarded<AddPort>::Call,
        Guarded<AddPortEx>::Call, Guarded<ConfigurePort>::Call, Guarded<DeletePort>::Call,
        nullptr,  // GetPrinterDataFromPort
        nullptr,  // SetPortTimeOuts
        nullptr,  // XcvOpenPort
        nullptr,  // XcvDataPort
        nullptr,  // XcvClosePort
    },
};

LPMONITOREX Initialize(LPWSTR registryRoot) {
    MonitorLock lock;
    // Must be set before RefreshPortList, which opens this key; if creating it fails, printers are
    // still listed.
    MonitorKey() = registryRoot ? std::u16string(registryRoot) : std::u16string();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    RefreshPortList();
    return &table;
}

}  // namespace

LPMONITOREX InitializeMonitor(LPWSTR registryRoot) {
    try {
        return Initialize(registryRoot);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        SetLastError(ERROR_GEN_FAILURE);
    }
    return nullptr;
}

}  // namespace luma::portmon
