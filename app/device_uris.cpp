/*
 * Ties device URIs to the platform's spooler printers and registers the URI schemes with PAPPL.
 * One scan of the machine, cached for the life of the process, feeds the listing, the check on
 * opening, the attaching and the choice of a spooler printer, so all of them see the same devices.
 * Print data does not pass through the PAPPL device callbacks here; they only satisfy its
 * interface.
 */
#include "device_uris.h"

#include <pappl/pappl.h>

#include <mutex>
#include <vector>

#include "error/error.h"
#include "host/core/port_monitors.h"
#include "host/core/printer_setup.h"
#include "lumetra_driver.h"
#include "platform/linux_devices.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "sim/scenario.h"

namespace luma::app {
namespace {

struct Found {
    std::mutex mutex;
    bool scanned = false;
    std::vector<devices::LinuxDevice> devices;
};

Found& RealDevices() {
    static Found found;
    return found;
}

// The first caller scans while holding the lock and later ones get the stored list, so a device
// plugged in afterwards does not appear until the process restarts. The reference can be read
// after the lock is gone because the vector is not changed once scanned is set. If the scan
// throws, scanned stays false and the next call tries again.
const std::vector<devices::LinuxDevice>& ScanOnce() {
    Found& found = RealDevices();
    std::lock_guard lock(found.mutex);
    if (!found.scanned) {
        found.devices = devices::FindLinuxDevices();
        found.scanned = true;
    }
    return found.devices;
}

// Port, path and target in that order, as in 1:0:4. SpoolerPrinterFor hands the same text to
// ScsiPortAt, so the two must agree on the format.
std::string AddressOf(const devices::ScsiAddress& a) {
    return std::to_string(a.portNumber) + ":" + std::to_string(a.pathId) + ":" +
           std::to_string(a.targetId);
}

std::string UriOf(const devices::LinuxDevice& device) {
    switch (device.kind) {
        case devices::LinuxDevice::Scsi:
            return "lumetra-scsi://" + AddressOf(device.scsi->Address());
        case devices::LinuxDevice::Usb:
            return "lumetra-usb://" + device.path;
        case devices::LinuxDevice::Parallel:
            return "lumetra-lpt://" + device.path;
    }
    return {};
}

std::u16string EnsureSpoolerPrinter(const std::string& papplName, const std::u16string& driverName,
                                    const std::u16string& port) {
    auto& spooler = luma::spooler::Spooler::Instance();
    const std::u16string name = luma::ToUtf16(papplName);
    if (auto existing = spooler.FindPrinter(name)) {
        // Reused only when both port and driver still match. Otherwise the old entry is removed
        // first, so that the name is free for the new one.
        if (existing->portName == port && existing->driverName == driverName) return name;
        spooler.RemovePrinter(name);
    }
    if (!spooler.AddPrinter({name, driverName, port, u"through lumetra-app", {}}))
        throw Error::System("the spooler takes no printer named " + papplName);
    return name;
}

// Each scheme lists its own devices.
template <const char* Scheme>
bool DeviceList(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t, void*) {
    // The scheme is a template argument because PAPPL's list callback is not told which scheme it
    // is listing for. A true from cb ends the listing early and is passed on.
    const std::string prefix = std::string(Scheme) + "://";
    for (const AppDevice& device : ListAppDevices())
        if (device.uri.rfind(prefix, 0) == 0 &&
            (cb)(device.info.c_str(), device.uri.c_str(), device.deviceId.c_str(), data))
            return true;
    return false;
}

// Named arrays, since a string literal cannot be a template argument.
constexpr char kSimScheme[] = "lumetra-sim";
constexpr char kScsiScheme[] = "lumetra-scsi";
constexpr char kUsbScheme[] = "lumetra-usb";
constexpr char kLptScheme[] = "lumetra-lpt";

// Delivery goes through the port's monitor, not through the PAPPL device:
// opening checks only that the URI names a device here.
bool DeviceOpen(pappl_device_t* device, const char* uri, const char*) {
    const std::string text = uri ? uri : "";
    if (text.rfind("lumetra-sim://", 0) == 0) return text == kSimScsiUri || text == kSimUsbUri;
    for (const AppDevice& known : ListAppDevices())
        if (known.uri == text) return true;
    papplDeviceError(device, "no device %s on this machine", text.c_str());
    return false;
}

void DeviceClose(pappl_device_t*) {}
ssize_t DeviceRead(pappl_device_t*, void*, size_t) { return 0; }
// Claims every byte as written and drops it.
ssize_t DeviceWrite(pappl_device_t*, const void*, size_t bytes) {
    return static_cast<ssize_t>(bytes);
}
pappl_preason_t DeviceStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }
char* DeviceId(pappl_device_t*, char* buffer, size_t size) {
    if (size) buffer[0] = '\0';
    return buffer;
}

}  // namespace

// The simulated printers come first and are listed whatever the scan finds. Real devices carry an
// empty device ID.
std::vector<AppDevice> ListAppDevices() {
    std::vector<AppDevice> list{
        {kSimScsiUri, "VELDRAN LUMETRA-DX(SCSI), simulated at 1:0:4", kScsiDeviceId},
        {kSimUsbUri, "VELDRAN LUMETRA-DX(LPT/USB), simulated on USB001", sim::kDefaultDeviceId},
    };
    for (const auto& device : ScanOnce())
        list.push_back({UriOf(device), device.description + " (" + device.path + ")", ""});
    return list;
}

void AttachRealDevices() { devices::AttachLinuxDevices(ScanOnce()); }

std::u16string SpoolerPrinterFor(const std::string& uri, const std::u16string& driverName,
                                 const std::string& papplName) {
    // Any driver name other than the SCSI one counts as the LPT/USB model in the checks below.
    const bool scsiModel = luma::EqualsIgnoreCase(driverName, luma::host::kScsiDriverName);
    if (uri == kSimScsiUri || uri == kSimUsbUri) {
        const bool scsiUri = uri == kSimScsiUri;
        if (scsiUri != scsiModel) throw Error::Usage(uri + " is the other model's printer");
        return scsiUri ? luma::host::kScsiPrinterName : luma::host::kLptPrinterName;
    }
    // A SCSI address is resolved to its port by ScsiPortAt rather than looked up in the scan,
    // which is why the loop below skips SCSI devices.
    if (uri.rfind("lumetra-scsi://", 0) == 0) {
        if (!scsiModel) throw Error::Usage("an SCSI printer needs the SCSI model's driver");
        auto port = luma::host::ScsiPortAt(uri.substr(std::string("lumetra-scsi://").size()));
        if (!port) throw Error::Usage("lumaport finds no LUMETRA-DX at " + uri);
        return EnsureSpoolerPrinter(papplName, driverName, *port);
    }
    for (const auto& device : ScanOnce()) {
        if (device.kind == devices::LinuxDevice::Scsi || UriOf(device) != uri) continue;
        // Checked only after the URI has matched, so an unknown URI is reported as a missing
        // device and not as a wrong driver.
        if (scsiModel) throw Error::Usage("an LPT/USB printer needs the LPT/USB model's driver");
        return EnsureSpoolerPrinter(papplName, driverName, device.name);
    }
    throw Error::Usage("no device " + uri + " on this machine");
}

// The schemes differ only in their list callback; opening tells them apart by the URI itself.
void RegisterDeviceSchemes() {
    struct Scheme {
        const char* name;
        pappl_devlist_cb_t list;
    } schemes[] = {{kSimScheme, &DeviceList<kSimScheme>},
                   {kScsiScheme, &DeviceList<kScsiScheme>},
                   {kUsbScheme, &DeviceList<kUsbScheme>},
                   {kLptScheme, &DeviceList<kLptScheme>}};
    for (const Scheme& scheme : schemes)
        papplDeviceAddScheme(scheme.name, PAPPL_DEVTYPE_CUSTOM_LOCAL, scheme.list, &DeviceOpen,
                             &DeviceClose, &DeviceRead, &DeviceWrite, &DeviceStatus, &DeviceId);
}

}  // namespace luma::app
