// DeletePort, and the removal of the whole monitor that it runs while Ctrl is held.
#include "platform/error.h"
#include "platform/keyboard.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "portmon/module_strings.h"
#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "portmon/port_list.h"

namespace luma::portmon {
namespace {

constexpr UINT kMonitorNameString = 0;
constexpr UINT kAskRemovalString = 2000;
constexpr UINT kRemovedString = 2001;
constexpr UINT kNotRemovedString = 2002;

// maxChars counts a terminator, so 100 leaves at most 99 characters; it must be at least 1,
// because 0 would wrap around. A string that cannot be loaded comes back empty.
std::u16string LoadText(UINT id, std::size_t maxChars) {
    std::u16string text = LoadModuleString(id).value_or(u"");
    if (text.size() > maxChars - 1) text.resize(maxChars - 1);
    return text;
}

// RegDeleteKeyW refuses a key that still has subkeys, so the port keys go first and the monitor
// key last.
bool DeleteMonitorKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return false;
    for (;;) {
        WCHAR name[50];
        DWORD size = 50;
        // The index stays 0 because each deletion moves the remaining subkeys up; counting upwards
        // would skip some.
        if (RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Without this exit a subkey that cannot be deleted would be enumerated again for ever.
        if (RegDeleteKeyW(key, name) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    // This last deletion decides the result: it fails if a subkey was left behind.
    return RegDeleteKeyW(HKEY_LOCAL_MACHINE, MonitorKey().c_str()) == ERROR_SUCCESS;
}

}  // namespace

// FALSE stands both for a declined question and for a failed removal; the second message box
// appears only after a Yes.
BOOL RemoveMonitor(HWND window) {
    const std::u16string caption = LoadText(kMonitorNameString, 100);
    const std::u16string question = LoadText(kAskRemovalString, 200);
    if (MessageBoxW(window, question.c_str(), caption.c_str(),
                    MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES)
        return FALSE;
    const bool removed = DeleteMonitorKey();
    const std::u16string text = LoadText(removed ? kRemovedString : kNotRemovedString, 200);
    MessageBoxW(window, text.c_str(), caption.c_str(),
                MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    return removed ? TRUE : FALSE;
}

BOOL DeletePort(LPWSTR, HWND window, LPWSTR portName) {
    const std::u16string name = portName ? std::u16string(portName) : std::u16string();
    bool listed = false;
    {
        // The lock covers just the search. It is released at the end of this block, before
        // RemoveMonitor can hold up the thread with a message box.
        MonitorLock lock;
        for (auto record = PortList().rbegin(); record != PortList().rend(); ++record)
            if (record->Name() == name) {
                listed = true;
                break;
            }
    }
    // A negative value means the high bit is set: Ctrl is down now. The test comes before the one
    // for a listed port, so the removal can be started from such a port too.
    if (GetAsyncKeyState(VK_CONTROL) < 0) return RemoveMonitor(window);
    if (listed) {
        SetLastError(ERROR_INVALID_PRINTER_COMMAND);
        return FALSE;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS) {
        SetLastError(ERROR_INVALID_PRINTER_COMMAND);
        return FALSE;
    }
    // Only a port's own subkey is deleted: an empty name would be the monitor
    // key itself, a name with a backslash a key below some port.
    const bool ownSubkey = !name.empty() && name.find(u'\\') == std::u16string::npos;
    const bool deleted = ownSubkey && RegDeleteKeyW(key, name.c_str()) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!deleted) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    return TRUE;
}

}  // namespace luma::portmon
