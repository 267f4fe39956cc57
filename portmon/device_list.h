// The SCSI devices the system exposes, found under two name families and
// kept with their addresses. One list for the whole process, rebuilt by each
// discovery; used only under the monitor lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace luma::portmon {

struct ScsiDevice {
    std::u16string name;
    std::int16_t portNumber = 0;
    std::int16_t pathId = 0;
    std::int16_t targetId = 0;
};

std::vector<ScsiDevice>& DeviceList();

// Probes "LPT1:", "LPT2:", ... then "\\.\Scanner0", "\\.\Scanner1", ..., each
// family up to its first name that cannot be opened. A device reachable under
// several names keeps the one probed last.
void DiscoverDevices();

const ScsiDevice* FindDevice(std::int16_t portNumber, std::int16_t pathId, std::int16_t targetId);

// Opens the device at that address: for reading with read sharing, or for
// reading and writing with both sharings. Null when there is none or it fails.
HANDLE OpenDeviceAt(std::int16_t portNumber, std::int16_t pathId, std::int16_t targetId,
                    bool forCommands);
void CloseDevice(HANDLE device);

}  // namespace luma::portmon
