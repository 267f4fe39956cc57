#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "platform/registry.h"
#include "portmon/port_list.h"

namespace luma::portmon {
namespace {

MONITOREX table = {
    sizeof(MONITOR),
    {
        EnumPorts,
        OpenPort,
        nullptr,  // OpenPortEx
        StartDocPort,
        WritePort,
        ReadPort,
        EndDocPort,
        ClosePort,
        AddPort,
        AddPortEx,
        ConfigurePort,
        DeletePort,
        nullptr,  // GetPrinterDataFromPort
        nullptr,  // SetPortTimeOuts
        nullptr,  // XcvOpenPort
        nullptr,  // XcvDataPort
        nullptr,  // XcvClosePort
    },
};

}  // namespace

LPMONITOREX InitializeMonitor(LPWSTR registryRoot) {
    MonitorLock lock;
    MonitorKey() = registryRoot ? std::u16string(registryRoot) : std::u16string();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
    RefreshPortList();
    return &table;
}

}  // namespace luma::portmon
