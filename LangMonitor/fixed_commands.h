// The 64-byte commands that the monitor sends of its own accord.
#pragma once

#include <array>

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

using Command = std::array<BYTE, kCommandSize>;

constexpr Command MakeCommand(std::initializer_list<BYTE> head) {
    Command command{};
    std::size_t i = 0;
    for (BYTE b : head) command[i++] = b;
    return command;
}

inline constexpr Command kStatusRequest = MakeCommand({0x1B, 0x72});            // ESC r
inline constexpr Command kPlainPrint = MakeCommand({0x1B, 0x50});               // ESC P
inline constexpr Command kStatusPrint = MakeCommand({0x1B, 0x74, 0x01, 0x50});  // ESC t 1 P
inline constexpr Command kPrintEnd = MakeCommand({0x1B, 0x74, 0x00, 0x50});     // ESC t 0 P

}  // namespace luma::langmon
