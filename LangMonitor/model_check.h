// The model check: is the printer on the port this model, and does it report
// its status?
#pragma once

#include <cstddef>
#include <string_view>

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

inline constexpr std::size_t kDeviceIdBufferSize = 1024;

enum ModelCheckResult : int {
    kNoDeviceId = 0,     // no device ID: the printer counts as not connected
    kNoStatus = 1,       // another model, or no answer to the status request
    kStatusCapable = 2,  // this model, and it answered
};

// The value of the last "MODEL:" or "MDL:" key of a device ID (keys compared
// with their case and colon), or nothing. `text` is the ID up to its end; the
// search for ':' and ';' steps over double-byte characters of the system code
// page, as `leadByte` tells.
bool FindModelValue(std::string_view text, bool (*leadByte)(BYTE), std::string_view& value);
// True when the model value ends with the seven characters LUMETRA.
bool IsThisModel(std::string_view modelValue);
// Lead bytes of the system code page (Shift JIS under Japanese, none otherwise).
bool IsSystemLeadByte(BYTE b);

// Reads the device ID through the lower monitor and, for this model, sends a
// status request and reads the answer. Sets or clears NoStatus.
ModelCheckResult RunModelCheck(LangPort* port);

// Asks for the device ID once (as EndDocPort does) and ignores the answer.
void QueryDeviceIdOnce(LangPort* port);

}  // namespace luma::langmon
