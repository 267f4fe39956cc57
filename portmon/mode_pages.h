// The 48-byte mode pages the job flow sends with MODE SELECT. Bytes 2..7 form
// a field map, most significant bit of byte 2 first: bit i marks that the
// field starting at page byte i is being set.
#pragma once

#include <array>
#include <cstdint>

#include "portmon/header_fields.h"

namespace luma::portmon {

using ModePage = std::array<std::uint8_t, 48>;

ModePage SetupPage20(const HeaderBytes& header);  // head width and feed length
ModePage SetupPage21(const HeaderBytes& header);  // copies, cuts, margin cut, printing mode
ModePage SetupPage22(const HeaderBytes& header);  // sharpness and density
ModePage CopiesPage21(std::int16_t copies);
ModePage PlanePage20(std::int16_t plane);

// 12 bytes of '*', then the coefficient's and the offset's low bytes.
std::array<std::uint8_t, 14> SharpnessBlock(const HeaderBytes& header);

}  // namespace luma::portmon
