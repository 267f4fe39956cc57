/*
 * Walks the SCSI devices in address order and stops at the first whose INQUIRY answer carries an
 * identity listed in the module's strings. The transport's own address is the position of the
 * search, so a repeated call goes on behind the last hit. When the devices run out, none is left
 * selected.
 */
#include "portmon/printer_identity.h"

#include <array>
#include <cstring>

#include "portmon/code_page.h"
#include "portmon/module_strings.h"
#include "portmon/scsi_commands.h"

namespace luma::portmon {
namespace {

bool MatchesAcceptedIdentity(const std::uint8_t* identity) {
    for (unsigned id = kFirstIdentityString;; ++id) {
        const std::optional<std::u16string> text = LoadModuleString(id);
        if (!text) return false;
        // The zero fill makes a string shorter than 24 bytes match only an identity that ends in
        // zeros; any padding spaces must be in the string.
        std::array<char, 48> accepted{};
        const std::string bytes = ToSystemMultiByte(*text, accepted.size() - 1);
        std::memcpy(accepted.data(), bytes.data(), bytes.size());
        if (std::memcmp(accepted.data(), identity, kIdentityBytes) == 0) return true;
    }
}

}  // namespace

bool IdentifyNextPrinter(ScsiTransport& transport) {
    while (SelectNextDevice(transport)) {
        std::array<std::uint8_t, kInquiryBytes> inquiry{};
        transport.data = inquiry.data();
        transport.dataLength = kInquiryBytes;
        const bool answered = Inquiry(transport);
        transport.data = nullptr;
        transport.dataLength = 0;
        if (!answered) continue;
        if (!MatchesAcceptedIdentity(inquiry.data() + 8)) continue;
        std::memset(transport.header.data(), 0, 32);
        std::memcpy(transport.header.data(), inquiry.data() + 8, kIdentityBytes);
        return true;
    }
    return false;
}

}  // namespace luma::portmon
