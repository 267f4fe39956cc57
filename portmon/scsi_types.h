// The small vocabulary shared by the SCSI transport and the job flow.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace luma::portmon {

enum class TransferDirection : std::uint32_t { None = 0, In = 1, Out = 2 };

enum class ScsiErrorClass : std::uint32_t {
    Ok = 0,
    Failed = 1,
    CheckCondition = 2,
    NotReady = 3,
    NoDevice = 4,
};

// What a shown printer message (or the wish to show none) answers.
enum MessageAnswer : DWORD {
    kAnswerNone = 0,
    kAnswerRetry = 1,
    kAnswerCancel = 2,
    kAnswerWaitSilently = 4,
};

using MessageSink = DWORD (*)(DWORD messageId);

// Ordering key of a SCSI address; no device selected (target -1) is -1.
inline std::int32_t ScsiAddressKey(std::int16_t portNumber, std::int16_t pathId,
                                   std::int16_t targetId) {
    if (targetId == -1) return -1;
    return (static_cast<std::int32_t>(portNumber) * 256 + pathId) * 256 + targetId;
}

// Keys from port 15, path 15, target 8 on are never selected.
inline constexpr std::int32_t kAddressKeyLimit = 0xF0F08;

}  // namespace luma::portmon
