#include "render/band_processing.h"

#include "render/scsi_stream.h"

namespace luma::render {

void ProcessBand(const DeviceInstance& d, SURFOBJ& surface) {
    // Planes that pass through the tables as they are formed need no pass of their own.
    if (ScsiPlanesCarryTheColor(d)) return;
    ApplyBandColorTables(d.colorTables, static_cast<BYTE*>(surface.pvScan0), surface.lDelta,
                         d.bandWidth, d.bandHeight);
}

}  // namespace luma::render
