// The port subkeys of an open monitor key, read in one pass.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace luma::portmon {

struct PortSubkeys {
    std::vector<std::u16string> names;
    // ERROR_SUCCESS, or the registry error that ended the enumeration early
    // (the key deleted while open, a handle no longer valid, ...).
    LONG error = 0;
};

// Every subkey name, whatever its length (up to the registry's 255
// characters), in enumeration order.
PortSubkeys ReadPortSubkeys(HKEY key);

}  // namespace luma::portmon
