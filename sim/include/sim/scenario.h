// Scenario files: how a simulated printer is set up and which faults it
// shows when. One JSON file may describe both models:
//
// {
//   "scsi": {
//     "vendor": "VELDR   ", "product": "LUMETRA         ", "revision": "1.00",
//     "address": {"port": 0, "path": 0, "target": 4},
//     "capabilities": {"maximumTransferLength": 65536, "maximumPhysicalPages": 17, "alignmentMask":
//     0}, "freeMemory": 33554432, "busyPollsAfterPrint": 0,       (MODE SENSE answers with the busy
//     bit after a print) "busyMsAfterPrint": 0,          (milliseconds busy after a print, on the
//     platform clock) "faults": [ {"kind": "sense", "sense": "0x9202", "afterPrints": 1,
//     "untilRetry": true} ]
//   },
//   "lpt": {
//     "deviceId": "MFG:VELDRAN;MDL:LUMETRA;CMD:VELDRAN;",    (null: the printer gives no device ID)
//     "ecp": true,
//     "busyRepliesAfterPrint": 0,     (busy replies after a print)
//     "busyMsAfterPrint": 0,
//     "faults": [ {"kind": "status", "code": "029202", "atRequest": 3, "count": 2} ]
//   }
// }
//
// A fault is armed once all its triggers hold and then answers `count`
// matching commands (default 1; "forever": true never ends; "untilRetry"
// as below). Numbers may be given as JSON numbers or as "0x.." strings.
//
// SCSI fault kinds, each with the command opcodes it answers ("opcodes"):
//   "sense"          CHECK CONDITION with "senseKey" (default 2) and "sense"
//                    (ASC×256+ASCQ); default opcode 0x00 (TEST UNIT READY)
//   "busy"           the busy bit of mode page 0x20; MODE SENSE only
//   "busyStatus"     SCSI status BUSY; default opcode 0x00
//   "unitAttention"  CHECK CONDITION, key 6, 29/00; every opcode but INQUIRY
//   "notReady"       the pass-through fails with ERROR_NOT_READY; every opcode
//   "vanish"         the device goes away: opens fail, commands fail with
//                    ERROR_DEVICE_NOT_CONNECTED; every opcode, default forever
// SCSI triggers: "atCommand" (the n-th command block, counting from 1),
// "occurrence" (the n-th command with a matching opcode), "afterPrints".
// "untilRetry": the fault lasts until, after it was reported, a command of
// another opcode arrives (the next ready check after the user's Retry).
//
// LPT/USB fault kinds:
//   "status"     the replies carry "code" (3 bytes hex) after "header"
//                (default "000003")
//   "alternate"  the replies cycle through "codes"
//   "raw"        the replies are the bytes of "reply" (hex), cycled
//                through "replies" when that list is given
//   "silent"     status requests get no reply
//   "stall"      writes take nothing
//   "partial"    writes take at most "bytes" bytes
// LPT/USB triggers: "atRequest" (the n-th status request), "atBlock" (the
// n-th command block), "atByte" (once that many bytes were taken),
// "afterPrints" (prints whose print phase is over: a status print counts at
// its end command). Counts are status requests for reply faults and write
// calls for write faults. "untilRetry" on a reply fault: two replies, the
// pair that the host must see agree before it shows the error; a request
// that directly follows a device-ID query is not counted.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "platform/scsi_backend.h"

namespace luma::sim {

struct FaultDuration {
    std::int64_t count = 1;  // -1: forever
    bool untilRetry = false;
};

enum class ScsiFaultKind { Sense, Busy, BusyStatus, UnitAttention, NotReady, Vanish };

struct ScsiFault {
    ScsiFaultKind kind = ScsiFaultKind::Sense;
    std::uint8_t senseKey = 2;
    std::uint16_t senseCode = 0;
    std::vector<std::uint8_t> opcodes;  // empty: the kind's default set
    std::uint64_t atCommand = 0;
    std::uint64_t occurrence = 0;
    std::uint64_t afterPrints = 0;
    FaultDuration duration;
};

struct ScsiScenario {
    std::string vendor = "VELDR   ";
    std::string product = "LUMETRA         ";
    std::string revision = "1.00";
    devices::ScsiAddress address{0, 0, 4, 0};
    devices::ScsiAdapterCapabilities capabilities{};
    std::uint32_t freeMemory = 32u * 1024 * 1024;
    std::uint32_t busyPollsAfterPrint = 0;
    std::uint32_t busyMsAfterPrint = 0;  // on the platform clock
    std::vector<ScsiFault> faults;
};

enum class LptFaultKind { Status, Alternate, Raw, Silent, Stall, Partial };

struct LptFault {
    LptFaultKind kind = LptFaultKind::Status;
    std::vector<std::vector<std::uint8_t>> replies;  // the reply bytes, cycled
    std::size_t bytes = 0;                           // partial writes
    std::uint64_t atRequest = 0;
    std::uint64_t atBlock = 0;
    std::uint64_t atByte = 0;
    std::uint64_t afterPrints = 0;
    FaultDuration duration;
};

inline constexpr char kDefaultDeviceId[] = "MFG:VELDRAN;MDL:LUMETRA;CMD:VELDRAN;CLS:PRINTER;";

struct LptScenario {
    std::optional<std::string> deviceId = std::string(kDefaultDeviceId);
    bool ecp = true;
    std::uint32_t busyRepliesAfterPrint = 0;
    std::uint32_t busyMsAfterPrint = 0;  // on the platform clock
    std::vector<LptFault> faults;
};

struct Scenario {
    ScsiScenario scsi;
    LptScenario lpt;
};

// Throws luma::Error (Input) with a message that names the offending member.
Scenario ParseScenario(std::string_view json);
Scenario LoadScenario(const std::filesystem::path& path);

// An 8-byte status reply: E4 72, the header, the code.
std::vector<std::uint8_t> StatusReply(std::array<std::uint8_t, 3> code,
                                      std::array<std::uint8_t, 3> header = {0x00, 0x00, 0x03});

}  // namespace luma::sim
