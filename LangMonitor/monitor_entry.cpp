// The monitor's table and its settings in the registry.
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace luma::langmon {
namespace {

// Read, set value, create subkey.
inline constexpr REGSAM kMonitorKeyAccess = 0x2001F;

// Entries not assigned here stay null from the value initialization. The port is opened through
// pfnOpenPortEx, the entry that also receives the lower monitor's table.
MONITOREX MakeTable() {
    MONITOREX table{};
    table.dwMonitorSize = sizeof(MONITOR);
    table.Monitor.pfnOpenPortEx = &OpenPortEx;
    table.Monitor.pfnStartDocPort = &StartDocPort;
    table.Monitor.pfnWritePort = &WritePort;
    table.Monitor.pfnReadPort = &ReadPort;
    table.Monitor.pfnEndDocPort = &EndDocPort;
    table.Monitor.pfnClosePort = &ClosePort;
    table.Monitor.pfnGetPrinterDataFromPort = &GetPrinterDataFromPort;
    return table;
}

// Static storage, because InitializeLanguageMonitor hands out its address and the caller goes on
// using it after the return.
MONITOREX g_table = MakeTable();

// Reads the 4-byte value, or writes the default back when it cannot be read.
LONG ReadOrWriteBack(HKEY key, LPCWSTR name, DWORD fallback, DWORD& setting) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    // Success alone is not enough: a value of another type or a shorter size is also replaced. A
    // longer one makes the query itself fail, since only 4 bytes are offered.
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
        setting = value;
        return ERROR_SUCCESS;
    }
    // Set before the write, so the setting holds the default even if the registry refuses it. A
    // missing WriteTimeout, for example, yields 10000 in memory and in the key.
    setting = fallback;
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fallback),
                          sizeof fallback);
}

}  // namespace

LPMONITOREX InitializeLanguageMonitor(LPWSTR monitorKey) {
    if (!monitorKey || !*monitorKey) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Called for its side effect: it creates the critical section if that has not happened yet,
    // without entering it.
    MonitorLock();
    HKEY key = nullptr;
    LONG status =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, monitorKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        kMonitorKeyAccess, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return nullptr;
    }
    // A fresh object supplies the defaults. Taking them from Settings() would, on a second call,
    // write back values read earlier instead of the built-in ones.
    const MonitorSettings defaults;
    MonitorSettings& settings = Settings();
    struct {
        LPCWSTR name;
        DWORD fallback;
        DWORD* setting;
    } const values[] = {
        {u"EcpNegoTime", defaults.ecpNegoTime, &settings.ecpNegoTime},
        {u"ReadTimeout", defaults.readTimeout, &settings.readTimeout},
        {u"WriteTimeout", defaults.writeTimeout, &settings.writeTimeout},
    };
    // Each value goes straight into the shared settings, so a failure at a later one leaves the
    // earlier ones changed. The key is closed on both ways out of the loop.
    for (const auto& v : values) {
        status = ReadOrWriteBack(key, v.name, v.fallback, *v.setting);
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            SetLastError(static_cast<DWORD>(status));
            return nullptr;
        }
    }
    RegCloseKey(key);
    return &g_table;
}

}  // namespace luma::langmon
