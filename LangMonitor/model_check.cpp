/*
 * Decides whether the printer on a port can report its status. The device ID is read through the
 * lower monitor, its model value is picked out and compared, and only a matching model is sent a
 * status request. The three outcomes let StartDocPort tell a missing device ID from a printer that
 * merely gives no status. The NoStatus flag is updated on every path through RunModelCheck.
 */
#include "LangMonitor/model_check.h"

#include <algorithm>
#include <array>

#include "LangMonitor/block_writer.h"
#include "LangMonitor/ecp_negotiation.h"
#include "platform/clock.h"
#include "platform/language.h"
#include "platform/lpt_monitor.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kModelCheckPause = 200;
inline constexpr std::size_t kStatusReplySize = 8;
inline constexpr std::string_view kModelName = "LUMETRA";

// Position of `wanted` at or after `from`, stepping over double-byte
// characters; npos when the text ends first.
std::size_t FindSeparator(std::string_view text, std::size_t from, char wanted,
                          bool (*leadByte)(BYTE)) {
    std::size_t i = from;
    while (i < text.size()) {
        if (text[i] == wanted) return i;
        // A lead byte at the very end moves the index past the size, which ends the loop as not
        // found.
        i += (leadByte && leadByte(static_cast<BYTE>(text[i]))) ? 2 : 1;
    }
    return std::string_view::npos;
}

// Reads the device ID into `buffer`; its length, or 0 when there is none.
std::size_t QueryDeviceId(LangPort* port, std::array<char, kDeviceIdBufferSize + 1>& buffer) {
    // The array is one byte longer than the size handed to the lower monitor, so a zero byte
    // follows even a full reply.
    buffer.fill(0);
    if (!port->lower.pfnGetPrinterDataFromPort) return 0;
    DWORD returned = 0;
    BOOL ok =
        port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr,
                                              nullptr, 0, reinterpret_cast<LPWSTR>(buffer.data()),
                                              static_cast<DWORD>(kDeviceIdBufferSize), &returned);
    if (!ok) return 0;
    // The reported length is capped, so a view built from it stays inside the buffer.
    return std::min<std::size_t>(returned, kDeviceIdBufferSize);
}

}  // namespace

bool IsSystemLeadByte(BYTE b) {
    if (GetUserDefaultUILanguage() != LANG_ID_JAPANESE) return false;
    // The bytes between the two ranges, 0xA0 to 0xDF, are single characters in Shift JIS and must
    // advance the search by one.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// In "MFG:X;MDL:ABC LUMETRA;" the first pair ends at index 5, so the second key starts at 6 and
// the value is "ABC LUMETRA". A later match overwrites an earlier one, and `value` stays untouched
// when nothing matches.
bool FindModelValue(std::string_view text, bool (*leadByte)(BYTE), std::string_view& value) {
    // The reply is a C string: it ends at its first zero byte.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    bool found = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t colon = FindSeparator(text, pos, ':', leadByte);
        if (colon == std::string_view::npos) break;
        std::size_t semicolon = FindSeparator(text, colon + 1, ';', leadByte);
        // A pair without its closing semicolon is not used, even when it holds a model key.
        if (semicolon == std::string_view::npos) break;
        std::string_view key = text.substr(pos, colon + 1 - pos);
        if (!key.empty() && key[0] == 'M' && (key == "MODEL:" || key == "MDL:")) {
            value = text.substr(colon + 1, semicolon - colon - 1);
            found = true;
        }
        pos = semicolon + 1;
    }
    return found;
}

bool IsThisModel(std::string_view modelValue) {
    // The size test comes first because the subtraction below would wrap for a value shorter than
    // the name.
    return modelValue.size() >= kModelName.size() &&
           modelValue.substr(modelValue.size() - kModelName.size()) == kModelName;
}

ModelCheckResult RunModelCheck(LangPort* port) {
    std::array<char, kDeviceIdBufferSize + 1> buffer;
    std::size_t length = QueryDeviceId(port, buffer);
    if (length == 0) {
        port->flags.Set(kPortNoStatus);
        return kNoDeviceId;
    }
    std::string_view model;
    if (!FindModelValue(std::string_view(buffer.data(), length), IsSystemLeadByte, model) ||
        !IsThisModel(model)) {
        port->flags.Set(kPortNoStatus);
        return kNoStatus;
    }
    Sleep(kModelCheckPause);
    if (!SendStatusRequest(port)) {
        // The request did not get through in time, so the port is asked to go back to nibble and
        // compatibility mode before the job continues without status.
        NegotiateNibble(port);
        port->flags.Set(kPortNoStatus);
        return kNoStatus;
    }
    Sleep(kModelCheckPause);
    std::array<BYTE, kStatusReplySize> reply{};
    DWORD read = 0;
    port->lower.pfnReadPort(port->lowerPort, reply.data(), static_cast<DWORD>(reply.size()), &read);
    // Only the byte count decides: one byte or more counts as an answer, and neither the content
    // of the reply nor the result of the call is examined.
    if (read == 0) {
        port->flags.Set(kPortNoStatus);
        return kNoStatus;
    }
    port->flags.Clear(kPortNoStatus);
    return kStatusCapable;
}

void QueryDeviceIdOnce(LangPort* port) {
    std::array<char, kDeviceIdBufferSize + 1> buffer;
    QueryDeviceId(port, buffer);
}

}  // namespace luma::langmon
