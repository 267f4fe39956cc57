// The print-time check of a job's settings record (DevQueryPrintEx).
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

namespace luma::ui {

enum PrintCheckError : DWORD {
    kPrintable = 0,
    kInvalidRecord = 100,
    kInvalidOrientation = 101,
    kInvalidScale = 102,
    kInvalidCopies = 103,
    kInvalidResolution = 104,
};

// The message of an error code is string code + 1900.
inline constexpr UINT kPrintCheckMessageBase = 1900;

struct PrintCheck {
    HANDLE printer = nullptr;
    const DEVMODEW* record = nullptr;
    DWORD error = kPrintable;
};

// Runs the checks in order; the first failing one decides the error.
DWORD CheckRecord(const DEVMODEW* record);

}  // namespace luma::ui
