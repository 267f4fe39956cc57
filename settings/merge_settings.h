// The checked merge of an incoming settings record into a working record
// that already holds valid defaults.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::settings {

// Nothing in `incoming` is an error: whatever fails a check is not taken.
// Only the first `incomingBytes` bytes of it are read; the private part only
// when all 2368 bytes are there. A null record merges nothing but still
// forces the fixed fields and recomputes. FALSE when the working record's
// paper cannot be recomputed.
BOOL MergeSettings(DriverDevMode& working, const DEVMODEW* incoming, std::size_t incomingBytes);

}  // namespace luma::settings
