/*
 * Keeps the list of printers found and mirrors each new one into a registry subkey.
 * RefreshPortList walks the devices, skips addresses already listed, and builds a record and its
 * port name for the others. The key and the list are process-wide statics behind MonitorKey and
 * PortList, so the key must be set before a refresh if subkeys are to be written.
 */
#include "portmon/port_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/registry.h"
#include "portmon/code_page.h"
#include "portmon/device_list.h"
#include "portmon/printer_identity.h"
#include "portmon/scsi_transport.h"

namespace luma::portmon {
namespace {

void WriteDword(HKEY key, const char16_t* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Opens an existing subkey as readily as it creates one and sets just these four values, so
// time-out settings saved there are kept. On failure the record simply has no subkey.
void WritePortKey(HKEY monitorKey, const ScsiPortRecord& record) {
    HKEY portKey = nullptr;
    if (RegCreateKeyExW(monitorKey, record.name.data(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &portKey, nullptr) != ERROR_SUCCESS)
        return;
    // The 16 product characters, trailing blanks kept, and the terminator.
    std::array<char16_t, kProductIdBytes + 1> product{};
    // Bytes are converted one at a time so that each fills its own slot; an empty result puts a
    // zero there.
    for (std::size_t i = 0; i < kProductIdBytes; ++i)
        product[i] = FromSystemMultiByte(&record.productId[i], 1, 1).c_str()[0];
    RegSetValueExW(portKey, u"ProductName", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(product.data()), sizeof product);
    WriteDword(portKey, u"Port", static_cast<DWORD>(record.portNumber));
    WriteDword(portKey, u"Bus", static_cast<DWORD>(record.pathId));
    WriteDword(portKey, u"SCSI", static_cast<DWORD>(record.targetId));
    RegCloseKey(portKey);
}

// The address alone decides; the product id is not compared.
bool Listed(const ScsiTransport& transport) {
    return std::any_of(PortList().begin(), PortList().end(), [&](const ScsiPortRecord& record) {
        return record.portNumber == transport.portNumber && record.pathId == transport.pathId &&
               record.targetId == transport.targetId;
    });
}

}  // namespace

std::u16string& MonitorKey() {
    static std::u16string key;
    return key;
}

std::vector<ScsiPortRecord>& PortList() {
    static std::vector<ScsiPortRecord> ports;
    return ports;
}

std::u16string FormatPortName(const std::uint8_t* productId, std::int16_t portNumber,
                              std::int16_t pathId, std::int16_t targetId) {
    std::array<std::uint8_t, 40> product{};
    std::memcpy(product.data(), productId, kProductIdBytes);
    // Walks back from the last byte and stops at the first that is not blank: for LUMETRA, bytes
    // 15 down to 7 become zero and byte 6 stays.
    for (std::size_t i = kProductIdBytes; i-- > 0 && product[i] == ' ';) product[i] = 0;
    std::u16string name = FromSystemMultiByte(product.data(), product.size(), 40);
    // The longest address, with -32768 three times, takes 22 characters and fits.
    char address[32];
    std::snprintf(address, sizeof address, "(%d:%d:%d)", portNumber, pathId, targetId);
    for (const char* c = address; *c; ++c) name.push_back(static_cast<char16_t>(*c));
    // At most 49 characters, so the 50-character name in a record keeps a zero at its end.
    if (name.size() > kPortNameChars - 1) name.resize(kPortNameChars - 1);
    return name;
}

void RefreshPortList() {
    ScsiTransport transport;
    DiscoverDevices();
    transport.SelectNoDevice();
    HKEY monitorKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, KEY_READ | KEY_WRITE,
                      &monitorKey) != ERROR_SUCCESS)
        monitorKey = nullptr;
    while (IdentifyNextPrinter(transport)) {
        if (Listed(transport)) continue;
        if (PortList().size() >= 0xFFFF) break;  // the count is 16 bits
        ScsiPortRecord record;
        std::memcpy(record.productId.data(), transport.header.data() + 8, kProductIdBytes);
        record.portNumber = transport.portNumber;
        record.pathId = transport.pathId;
        record.targetId = transport.targetId;
        const std::u16string name = FormatPortName(record.productId.data(), record.portNumber,
                                                   record.pathId, record.targetId);
        // The record's name starts out all zero, which supplies the terminator that is not copied.
        std::copy(name.begin(), name.end(), record.name.begin());
        PortList().push_back(record);
        // Without the monitor key the printer is still listed, only without a subkey.
        if (monitorKey) WritePortKey(monitorKey, record);
    }
    if (monitorKey) RegCloseKey(monitorKey);
}

// Points into the list, so the result is good only until a refresh appends a record and may move
// the others.
const ScsiPortRecord* FindPortRecord(const std::u16string& name) {
    for (const ScsiPortRecord& record : PortList())
        if (record.Name() == name) return &record;
    return nullptr;
}

void ResetPortList() {
    PortList().clear();
    MonitorKey().clear();
    DeviceList().clear();
}

}  // namespace luma::portmon
