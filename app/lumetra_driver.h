// The two drivers of lumetra-app, one per model, and what a printer of each
// tells IPP clients: every capability from the driver's own answers through
// lumaui (papers and their sizes, resolution, copies, the default settings
// record for the vendor options' defaults).
#pragma once

#include <pappl/pappl.h>

#include "paper_media.h"

namespace luma::app {

inline constexpr char kScsiDriver[] = "lumetra-dx-scsi";
inline constexpr char kLptDriver[] = "lumetra-dx-lpt-usb";
// The SCSI model has no IEEE 1284 device ID of its own; lumetra-app gives its
// printers one with the maker and model the LPT/USB model reports
// (MFG:VELDRAN;MDL:LUMETRA); the INQUIRY identity lumaport accepts names the
// maker by its short vendor code "VELDR". Nothing checks this ID.
inline constexpr char kScsiDeviceId[] = "MFG:VELDRAN;MDL:LUMETRA;CLS:PRINTER;";

// The white margin of each paper's margined twin, in hundredths of a
// millimetre: where a document's pages leave the paper white.
inline constexpr int kDocumentMargin = 300;

// The driver list handed to PAPPL (names, model names, device IDs).
pappl_pr_driver_t* Drivers(int* count);

// PAPPL's driver callback: fills a printer's driver data and attributes.
bool DriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                    const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attrs,
                    void* context);

// The media collection of one of the model's papers (borderless, main tray):
// the printer's default and ready paper stay borderless, as photos want.
void FillMediaCol(pappl_media_col_t& col, const PaperMedia& paper);

// Picks the driver of a device found by `lumetra-app add` without -m.
const char* AutoAddCallback(const char* deviceInfo, const char* deviceUri, const char* deviceId,
                            void* context);

}  // namespace luma::app
