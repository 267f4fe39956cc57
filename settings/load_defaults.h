// The printer's default settings: its stored record when that is the
// driver's own, else defaults built from the driver name and the tables.
#pragma once

#include "platform/types.h"
#include "settings/driver_devmode.h"

namespace luma::settings {

// FALSE (with the last-error code set) when the printer's information cannot
// be read (the record then holds only the fixed defaults), when the driver
// name is none of the model names (ERROR_CAN_NOT_COMPLETE; model 1, no paper
// or resolution), or when the model's tables are missing
// (ERROR_RESOURCE_DATA_NOT_FOUND). Such a record has no valid model, paper
// or resolution: callers fail the operation they were asked for.
//
// A stored record with the own header is taken byte for byte, unless it
// cannot be made consistent (its model has no table, its paper is none of
// that model's papers or dmPaperSize is not that paper's code, its orientation is neither portrait
// nor landscape, or its copy count is outside the model's limit); such a record is ignored like a
// foreign one. A resolution outside the paper's entries is kept: the next recompute brings it back
// to the paper's first entry.
BOOL LoadDefaults(DriverDevMode& record, HANDLE printer);

// Whether a record with the own header names a model and paper the tables know.
bool CanBeMadeConsistent(const DriverDevMode& record);

}  // namespace luma::settings
