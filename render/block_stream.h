// The block command set of the job stream: every command a 64-byte block,
// the printer's parameter pages sent whole, each band as interleaved pixels
// that the printer turns itself.
#pragma once

#include "render/band_image.h"
#include "render/device_instance.h"
#include "render/stream_output.h"

namespace luma::render {

inline constexpr int kLookupTablesType = 2002;
inline constexpr int kLookupTablesId = 108;

void WriteBlockPageStart(const DeviceInstance& instance, StreamOutput& out);
void WriteBlockBand(const DeviceInstance& instance, const BandImage& band, LONG x, LONG y,
                    StreamOutput& out);
void WriteBlockPageEnd(StreamOutput& out);

}  // namespace luma::render
