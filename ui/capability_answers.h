// The capability answers of DrvDeviceCapabilities.
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

namespace luma::ui {

// The answer to `capability` for the record `formed` of model `modelNumber`;
// `output`, when present, receives what the capability writes. GDI_ERROR for
// a capability the driver does not answer or a model without tables.
DWORD AnswerCapability(WORD capability, PVOID output, const DEVMODEW& formed, SHORT modelNumber);

}  // namespace luma::ui
