// EnumPorts: the ports are the subkeys of the monitor key, so a port stays
// listed after its printer is gone until DeletePort removes its key.
#include <cstring>

#include "platform/error.h"
#include "platform/registry.h"
#include "portmon/module_strings.h"
#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "portmon/port_list.h"
#include "portmon/port_subkeys.h"

namespace luma::portmon {
namespace {

constexpr UINT kMonitorNameString = 0;
constexpr UINT kDescriptionString = 1;

std::size_t RecordBytes(DWORD level) {
    return level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
}

// Strings are packed from the end of the buffer downwards.
class StringPacker {
  public:
    // The end is kept even so that every string starts on a character boundary.
    StringPacker(LPBYTE buffer, DWORD size) : buffer_(buffer), end_(size & ~1u) {}
    LPWSTR Place(const std::u16string& text) {
        const std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
        end_ -= bytes;
        auto* at = reinterpret_cast<LPWSTR>(buffer_ + end_);
        std::memcpy(at, text.c_str(), bytes);
        return at;
    }

  private:
    LPBYTE buffer_;
    std::size_t end_;
};

}  // namespace

DWORD EnumPortsNeeded(const std::vector<std::u16string>& ports, DWORD level,
                      std::size_t monitorNameLength, std::size_t descriptionLength,
                      std::size_t recordBytes) {
    std::size_t needed = 0;
    for (const std::u16string& name : ports) {
        needed += (name.size() + 1) * sizeof(WCHAR);
        // The record and, at level 2, the two strings with their terminators.
        if (level == 2)
            needed += (monitorNameLength + descriptionLength) * sizeof(WCHAR) + recordBytes +
                      2 * sizeof(WCHAR);
        else
            needed += recordBytes;
    }
    return static_cast<DWORD>(needed);
}

BOOL EnumPorts(LPWSTR, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed,
               LPDWORD returned) {
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    MonitorLock lock;
    RefreshPortList();
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) {
        if (returned) *returned = 0;
        SetLastError(static_cast<DWORD>(opened));
        return FALSE;
    }
    const std::u16string monitorText = LoadModuleString(kMonitorNameString).value_or(u"");
    const std::u16string descriptionText = LoadModuleString(kDescriptionString).value_or(u"");

    // One reading of the subkeys both sizes and fills the buffer, so the
    // records returned are exactly the ones counted.
    const PortSubkeys read = ReadPortSubkeys(key);
    RegCloseKey(key);
    if (read.error != ERROR_SUCCESS) {
        if (returned) *returned = 0;
        SetLastError(static_cast<DWORD>(read.error));
        return FALSE;
    }
    const std::vector<std::u16string>& ports = read.names;
    const DWORD size = EnumPortsNeeded(ports, level, monitorText.size(), descriptionText.size(),
                                       RecordBytes(level));
    if (needed) *needed = size;
    if (size > bufferSize || (size && !buffer)) {
        if (returned) *returned = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    StringPacker strings(buffer, bufferSize);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (level == 1) {
            auto* record = reinterpret_cast<PORT_INFO_1W*>(buffer) + i;
            record->pName = strings.Place(ports[i]);
        } else {
            auto* record = reinterpret_cast<PORT_INFO_2W*>(buffer) + i;
            record->pPortName = strings.Place(ports[i]);
            record->pMonitorName = strings.Place(monitorText);
            record->pDescription = strings.Place(descriptionText);
            record->fPortType = PORT_TYPE_WRITE;
            record->Reserved = 0;
        }
    }
    if (returned) *returned = static_cast<DWORD>(ports.size());
    return TRUE;
}

}  // namespace luma::portmon
