// The object behind a port handle, from OpenPort to ClosePort: the job-stream
// parser's state, the time-out of the running job, the spooler's printer and
// job, and the SCSI access of the port.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "portmon/scsi_transport.h"

namespace luma::portmon {

enum class ParserState : std::uint32_t {
    Poll = 0,
    SeekEscape = 1,
    Command = 2,
    HeaderLength = 3,
    Header = 4,
    WindowRecord = 6,
    WindowData = 7,
    CopyCount = 8,
};

// Plane, x0, y0, x1, y1 as the stream gives them.
struct WindowRecord {
    std::int16_t plane = 0;
    std::int16_t x0 = 0;
    std::int16_t y0 = 0;
    std::int16_t x1 = 0;
    std::int16_t y1 = 0;
};
inline constexpr std::uint32_t kWindowRecordBytes = wire::scsi::kBandWindowBytes;

struct ScsiPort {
    std::uint32_t collectTotal = 0;
    std::uint32_t collectRemaining = 0;
    // The collection buffer keeps its capacity from one parameter to the
    // next, so a job's bands reuse one allocation.
    std::vector<std::uint8_t> collectBuffer;
    bool collecting = false;
    ParserState parserState = ParserState::Poll;
    DWORD enableTimeOut = 1;
    DWORD timeOutSeconds = 180;
    DWORD lastPollTick = 0;
    DWORD progressTick = 0;
    std::optional<std::u16string> portName;
    HANDLE printer = nullptr;
    DWORD jobId = 0;
    ScsiTransport transport;
    WindowRecord window;

    std::uint32_t CollectedBytes() const { return collectTotal - collectRemaining; }
};

}  // namespace luma::portmon
