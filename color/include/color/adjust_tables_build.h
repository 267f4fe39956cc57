// The adjustment tables from the values an AdjustTables holds.
#pragma once

#include "color/adjust_tables.h"
#include "color/gamma_table.h"

namespace luma::color {

// Rebuilds red, green and blue. `gammaTable` is the 2816-byte gamma table,
// or null to leave the gamma step out.
void BuildAdjustTables(AdjustTables& tables, const BYTE* gammaTable);

}  // namespace luma::color
