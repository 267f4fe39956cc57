#include "render/band_processing.h"

namespace luma::render {

void ProcessBand(const DeviceInstance& d, SURFOBJ& surface) {
    ApplyBandColorTables(d.colorTables, static_cast<BYTE*>(surface.pvScan0), surface.lDelta,
                         d.bandWidth, d.bandHeight);
}

}  // namespace luma::render
