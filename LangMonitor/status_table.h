// The printer's status replies and what each status code means.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

inline constexpr std::size_t kStatusReplySize = 8;
using StatusReply = std::array<BYTE, kStatusReplySize>;

inline constexpr DWORD kMessageNoError = 2000;
inline constexpr DWORD kMessageNotConnected = 2002;
inline constexpr DWORD kMessageHighTemperature = 2010;
inline constexpr DWORD kMessageNotResponding = 2017;

enum class StatusEffect { None, Ready, Busy };

struct StatusEntry {
    BYTE code[3];
    DWORD messageId;
    DWORD portStatus;
    StatusEffect effect;
};

// The entry for a reply, searched from the top; nothing when the reply is not
// recognised (first byte 0, another header, or an unknown code).
std::optional<StatusEntry> LookUpStatus(const BYTE* reply, std::size_t length);

enum DecodeResult : int { kRecognised = 0, kNotRecognised = 2 };

// Decodes a reply for the port's newest job. Without `apply` it only tells
// whether the reply is recognised (and marks StatusKnown); with `apply` it
// also sets the job's readiness flags, the port's messageId and reports a
// changed port status.
DecodeResult DecodeStatus(LangPort* port, const BYTE* reply, std::size_t length, bool apply);

}  // namespace luma::langmon
