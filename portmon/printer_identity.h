// Recognising the printer among the SCSI devices by its INQUIRY identity.
#pragma once

#include "portmon/scsi_transport.h"

namespace luma::portmon {

// The first accepted identity is string 16; further ones may follow at 17, 18, ...
inline constexpr unsigned kFirstIdentityString = 16;
inline constexpr std::size_t kIdentityBytes = 24;  // vendor (8) and product (16) identification

// Continues after the transport's current address (no device: from the
// start). True with the identity in header bytes 0..23 and zeros up to 31.
bool IdentifyNextPrinter(ScsiTransport& transport);

}  // namespace luma::portmon
