// The fields that follow from paper, orientation and resolution.
#pragma once

#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::settings {

// Rewrites the derived fields from paperCode, dmOrientation, dmPrintQuality
// and dmYResolution.
//
// A record whose resolution is none of its paper's entries (only a stored or
// hand-made record can hold one) is brought back to the paper's first entry:
// dmPrintQuality and dmYResolution take that entry's values, so the record is
// consistent again afterwards. A paper without a record or without entries
// cannot be made consistent: FALSE (ERROR_INVALID_PARAMETER), record unchanged.
BOOL RecomputePaperFields(DriverDevMode& record);

}  // namespace luma::settings
