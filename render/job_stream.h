// The printer's job stream of one page, in the command set of the instance:
// page start, each band from the bottom of the page up, page end. Any
// command set other than the three known ones produces no bytes.
#pragma once

#include "render/band_image.h"
#include "render/device_instance.h"
#include "render/stream_output.h"

namespace luma::render {

void WritePageStart(const DeviceInstance& instance, StreamOutput& out);
// The band at (x, y) of the page; `band` is its part on the page.
void WriteBand(const DeviceInstance& instance, const BandImage& band, LONG x, LONG y,
               StreamOutput& out);
void WritePageEnd(const DeviceInstance& instance, StreamOutput& out);

}  // namespace luma::render
