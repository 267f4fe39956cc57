// The monitor's ports: one record per printer found on a SCSI bus since the
// library was loaded (records are only appended), and one registry subkey per
// port below the monitor key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace luma::portmon {

inline constexpr std::size_t kPortNameChars = 50;
inline constexpr std::size_t kProductIdBytes = 16;

struct ScsiPortRecord {
    std::array<char16_t, kPortNameChars> name{};
    std::array<std::uint8_t, kProductIdBytes> productId{};
    std::int16_t portNumber = 0;
    std::int16_t pathId = 0;
    std::int16_t targetId = 0;

    std::u16string Name() const { return std::u16string(name.data()); }
};

// The monitor key below the local-machine hive, as InitializePrintMonitor got it.
std::u16string& MonitorKey();
std::vector<ScsiPortRecord>& PortList();

// "LUMETRA(1:0:4)": the product name without its trailing blanks and the address.
std::u16string FormatPortName(const std::uint8_t* productId, std::int16_t portNumber,
                              std::int16_t pathId, std::int16_t targetId);

// Probes the buses and appends a record (and writes its subkey) for each
// printer not listed yet. Under the monitor lock.
void RefreshPortList();

// Exact, case-sensitive; null when there is no such record.
const ScsiPortRecord* FindPortRecord(const std::u16string& name);

// Forgets every record and the key (tests).
void ResetPortList();

}  // namespace luma::portmon
