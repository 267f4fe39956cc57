// Which real printers this machine has, and the platform names they get.
#include <algorithm>
#include <set>

#include "device_registry.h"
#include "platform/linux_devices.h"

namespace luma::devices {
namespace {

// "sg12" with prefix "sg" gives 12; anything else nothing.
std::optional<int> NodeNumber(const std::string& name, const std::string& prefix) {
    // A bare prefix is refused, and at most four digits may follow it, so the number stays within
    // 9999 and cannot overflow the int.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 4 ||
        name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    int number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::vector<int> Nodes(Syscalls& calls, const std::string& folder, const std::string& prefix) {
    std::vector<int> numbers;
    for (const std::string& name : calls.ListFolder(folder))
        if (auto n = NodeNumber(name, prefix)) numbers.push_back(*n);
    // The folder comes in no promised order, and platform names are handed out in the order of
    // this list. Sorting by number, not text, puts sg2 before sg10.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The first name of the family, counting from `first`, that nobody uses.
class NameAllocator {
  public:
    // The taken names are folded like the registry's keys, so an attached "usb001" also blocks
    // "USB001".
    NameAllocator(std::vector<std::u16string> taken, std::u16string (*format)(int), int first)
        : format_(format), next_(first) {
        for (auto& name : taken) taken_.insert(detail::FoldDeviceName(name));
    }
    std::u16string Next() {
        for (;; ++next_) {
            std::u16string name = format_(next_);
            // The insertion tests and reserves in one step. next_ stays on the name just given, so
            // the following call finds that one taken and moves on: with USB001 attached the first
            // call returns USB002, the second USB003.
            if (taken_.insert(detail::FoldDeviceName(name)).second) return name;
        }
    }

  private:
    std::set<std::u16string> taken_;
    std::u16string (*format_)(int);
    int next_;
};

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string ScannerName(int n) { return u"\\\\.\\Scanner" + Ascii(std::to_string(n)); }
// Pads to three digits: 1 gives USB001, 12 gives USB012. The size test keeps the unsigned
// subtraction from wrapping at four digits, where 1000 gives USB1000.
std::u16string UsbPortName(int n) {
    std::string digits = std::to_string(n);
    return u"USB" + Ascii(std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits);
}
std::u16string LptPortName(int n) { return u"LPT" + Ascii(std::to_string(n)) + u":"; }

// The model field of an IEEE 1284 device ID ("MDL:" or "MODEL:").
std::string ModelOf(const std::vector<std::uint8_t>& id) {
    // Skips the two length bytes; the minimum keeps the iterator inside an ID shorter than that.
    std::string text(id.begin() + std::min<std::size_t>(2, id.size()), id.end());
    std::string model;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        std::string field =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A key counts only at the very start of a field, so "MFG:A;MDL:B;" gives "B". When
        // several fields match, the last one wins; with none the model stays empty and the caller
        // uses a general description.
        for (const char* key : {"MDL:", "MODEL:"})
            if (field.rfind(key, 0) == 0) model = field.substr(std::char_traits<char>::length(key));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return model;
}

// Vendor and product as the device's standard INQUIRY gives them, blanks trimmed.
std::string Identity(ScsiDeviceBackend& device) {
    // INQUIRY for the standard 36-byte reply; the fifth byte is the allocation length and must
    // match the size of reply.
    const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    std::uint8_t reply[36]{};
    ScsiOutcome outcome = device.Execute(inquiry, ScsiDataDirection::In, reply);
    // The product field ends at byte 32 (16 + 16), so a reply that stops there is still enough;
    // the bytes after it are not used.
    if (outcome.platformError != 0 || outcome.scsiStatus != kScsiStatusGood ||
        outcome.bytesTransferred < 32)
        return {};
    // Bytes outside printable ASCII become blanks, then the blanks at the end go, so the
    // description never carries control characters from the device.
    auto trimmed = [](const std::uint8_t* p, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += (p[i] >= 0x20 && p[i] < 0x7f) ? static_cast<char>(p[i]) : ' ';
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    return trimmed(reply + 8, 8) + " " + trimmed(reply + 16, 16);
}

// std::to_string prints the byte fields as numbers, for example "0:0:3:0"; streamed directly they
// would come out as characters.
std::string AddressText(const ScsiAddress& a) {
    return std::to_string(a.portNumber) + ":" + std::to_string(a.pathId) + ":" +
           std::to_string(a.targetId) + ":" + std::to_string(a.lun);
}

}  // namespace

// Opens each node it finds and returns the open devices with a free name each. They stay open as
// long as the result or a registry holds them, and no name is attached until AttachLinuxDevices
// runs.
std::vector<LinuxDevice> FindLinuxDevices(std::shared_ptr<Syscalls> calls,
                                          const std::string& devRoot) {
    std::vector<LinuxDevice> found;
    if (!calls) return found;
    // Each family starts from the names attached now. USB and LPT names share the parallel table,
    // so both allocators are given the same list, and they count from 1 where scanners count from
    // 0.
    NameAllocator scanners(ScsiDeviceNames(), &ScannerName, 0);
    NameAllocator usbPorts(ParallelDevicePortNames(), &UsbPortName, 1);
    NameAllocator lptPorts(ParallelDevicePortNames(), &LptPortName, 1);

    for (int n : Nodes(*calls, devRoot, "sg")) {
        const std::string path = devRoot + "/sg" + std::to_string(n);
        auto device = SgScsiDevice::Open(path, calls);
        // A node that does not open is passed over before Next is called, so it uses up no name
        // and the numbering has no gap.
        if (!device) continue;
        std::string identity = Identity(*device);
        found.push_back(
            {LinuxDevice::Scsi, path, scanners.Next(),
             "SCSI " + AddressText(device->Address()) + (identity.empty() ? "" : " " + identity),
             device, nullptr});
    }
    for (int n : Nodes(*calls, devRoot + "/usb", "lp")) {
        const std::string path = devRoot + "/usb/lp" + std::to_string(n);
        auto device = UsblpDevice::Open(path, calls);
        if (!device) continue;
        std::string model;
        if (auto id = device->DeviceId()) model = ModelOf(*id);
        found.push_back({LinuxDevice::Usb, path, usbPorts.Next(),
                         model.empty() ? "USB printer" : model, nullptr, device});
    }
    for (int n : Nodes(*calls, devRoot, "parport")) {
        const std::string path = devRoot + "/parport" + std::to_string(n);
        auto device = PpdevDevice::Open(path, calls);
        if (!device) continue;
        std::string model;
        if (auto id = device->DeviceId()) model = ModelOf(*id);
        found.push_back({LinuxDevice::Parallel, path, lptPorts.Next(),
                         model.empty() ? "parallel port" : model, nullptr, device});
    }
    return found;
}

// The names were free when the list was made. A device attached under one of them since then is
// replaced here.
void AttachLinuxDevices(const std::vector<LinuxDevice>& devices) {
    for (const LinuxDevice& device : devices) {
        if (device.scsi) AttachScsiDevice(device.name, device.scsi);
        if (device.parallel) AttachParallelDevice(device.name, device.parallel);
    }
}

}  // namespace luma::devices
