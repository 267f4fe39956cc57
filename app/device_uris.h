// The printers lumetra-app reaches, by device URI:
//   lumetra-sim://scsi/1:0:4     the simulated SCSI printer (sheets as PNG in the state folder)
//   lumetra-sim://usb            the simulated LPT/USB printer
//   lumetra-scsi://H:C:T         a real SCSI printer at that address, through lumaport over SCSI
//   generic lumetra-usb:///dev/usb/lpN   a real USB printer, through lumalangmon over usblp
//   lumetra-lpt:///dev/parportN  a real parallel printer, through lumalangmon over ppdev
// Each URI stands for one printer of the platform's spooler, whose port its
// monitor delivers to; the PAPPL device itself carries no data.
#pragma once

#include <string>
#include <vector>

namespace luma::app {

inline constexpr char kSimScsiUri[] = "lumetra-sim://scsi/1:0:4";
inline constexpr char kSimUsbUri[] = "lumetra-sim://usb";

struct AppDevice {
    std::string uri;
    std::string info;      // what `lumetra-app devices` shows
    std::string deviceId;  // IEEE 1284 device ID, when the printer gives one
};

// The simulated printers and the real devices this machine has now.
std::vector<AppDevice> ListAppDevices();

// The spooler printer that prints for a PAPPL printer with this URI and
// driver ("VELDRAN LUMETRA-DX(SCSI)" or "...(LPT/USB)"). The simulated URIs
// name the ready-made printers; a real device gets a spooler printer named
// after the PAPPL printer, on the port its monitor uses. Throws luma::Error
// (Usage) for a URI that names no device here or one of the other model.
std::u16string SpoolerPrinterFor(const std::string& uri, const std::u16string& driverName,
                                 const std::string& papplName);

// Makes PAPPL accept and list the lumetra-* schemes.
void RegisterDeviceSchemes();

// Looks for real devices and attaches them to the platform (the server does
// this once at start, after the simulated printers are attached).
void AttachRealDevices();

}  // namespace luma::app
