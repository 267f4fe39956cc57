// The keyboard's state as the driver asks for it (Ctrl held while a port is
// deleted). The state is set by the host or a test (services/keyboard_service.h).
#pragma once

#include "platform/types.h"

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;

// High bit (the value is negative): the key is down now. Low bit: it was
// pressed since the previous call. VK_CONTROL is down while either Ctrl key is.
LUMA_API SHORT GetAsyncKeyState(int virtualKey);
