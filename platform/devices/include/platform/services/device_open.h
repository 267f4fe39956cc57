// Where CreateFileW hands a name to the devices: "\\.\NAME" and every name a
// device backend is attached under are devices, everything else is a file.
#pragma once

#include <string>

#include "platform/types.h"

namespace luma::devices {

bool IsDeviceName(const std::u16string& name);
// Opens the device (OPEN_EXISTING only); INVALID_HANDLE_VALUE with a last error otherwise.
HANDLE OpenDeviceName(LPCWSTR fileName, DWORD access, DWORD creation);

}  // namespace luma::devices
