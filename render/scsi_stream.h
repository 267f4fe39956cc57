// The SCSI command set of the job stream: a page-setup record, each band as
// separate colour planes turned by the plug-in where the paper needs it, and
// the end and print commands.
#pragma once

#include "render/band_image.h"
#include "render/device_instance.h"
#include "render/stream_output.h"
#include "wire/scsi_records.h"

namespace luma::render {

using wire::scsi::BandWindow;
using wire::scsi::PageSetupRecord;

PageSetupRecord MakePageSetupRecord(const DeviceInstance& instance);
// The window of one plane of the band at (x, y) of w × h dots.
BandWindow MakeBandWindow(const DeviceInstance& instance, int plane, LONG x, LONG y, LONG w,
                          LONG h);

// Whether the instance's bands are coloured while their planes are formed
// (SCSI command set, colour, colour settings that change something, and a
// processor that does it in the same pass), instead of in place beforehand.
bool ScsiPlanesCarryTheColor(const DeviceInstance& instance);

void WriteScsiPageStart(const DeviceInstance& instance, StreamOutput& out);
void WriteScsiBand(const DeviceInstance& instance, const BandImage& band, LONG x, LONG y,
                   StreamOutput& out);
void WriteScsiPageEnd(StreamOutput& out);

}  // namespace luma::render
