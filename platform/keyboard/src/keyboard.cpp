/*
 * Keeps one process-wide table of key flags, written by the host or a test and read by the
 * driver's key query. Each key has a held flag and a pressed mark, both atomic, so setting and
 * querying need no lock. A press goes from SetKeyDown into the table, and GetAsyncKeyState reports
 * it, clearing the mark as it reads.
 */
#include "platform/keyboard.h"

#include <atomic>

#include "platform/services/keyboard_service.h"

namespace luma::keyboard {
namespace {

constexpr int kKeyCount = 256;

struct KeyStates {
    std::atomic<bool> down[kKeyCount] = {};
    std::atomic<bool> pressedSinceQuery[kKeyCount] = {};
};

KeyStates& States() {
    // Never deleted, so the flags stay valid while other static objects are destroyed at exit.
    static KeyStates* states = new KeyStates;
    return *states;
}

bool Valid(int key) { return key >= 0 && key < kKeyCount; }

// The generic key is down while either of its left and right keys is.
int GenericOf(int key) {
    switch (key) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return -1;
    }
}

bool Down(int key) {
    auto& states = States();
    // The index is unchecked here, so callers test Valid first.
    if (states.down[key].load()) return true;
    switch (key) {
        case VK_SHIFT:
            return states.down[VK_LSHIFT].load() || states.down[VK_RSHIFT].load();
        case VK_CONTROL:
            return states.down[VK_LCONTROL].load() || states.down[VK_RCONTROL].load();
        case VK_MENU:
            return states.down[VK_LMENU].load() || states.down[VK_RMENU].load();
        default:
            return false;
    }
}

}  // namespace

Keyboard& Keyboard::Instance() {
    static Keyboard* keyboard = new Keyboard;
    return *keyboard;
}

void Keyboard::SetKeyDown(int virtualKey, bool down) {
    if (!Valid(virtualKey)) return;
    auto& states = States();
    bool was = states.down[virtualKey].exchange(down);
    // Only an up-to-down change counts as a press; repeating down = true sets no new mark.
    if (down && !was) {
        states.pressedSinceQuery[virtualKey] = true;
        int generic = GenericOf(virtualKey);
        if (generic >= 0) states.pressedSinceQuery[generic] = true;
    }
}

bool Keyboard::IsKeyDown(int virtualKey) const { return Valid(virtualKey) && Down(virtualKey); }

void Keyboard::ReleaseAll() {
    auto& states = States();
    for (int key = 0; key < kKeyCount; ++key) {
        states.down[key] = false;
        states.pressedSinceQuery[key] = false;
    }
}

KeyHeld::KeyHeld(int virtualKey) : key_(virtualKey) { Keyboard::Instance().SetKeyDown(key_, true); }
KeyHeld::~KeyHeld() { Keyboard::Instance().SetKeyDown(key_, false); }

}  // namespace luma::keyboard

LUMA_API SHORT GetAsyncKeyState(int virtualKey) {
    using namespace luma::keyboard;
    if (!Valid(virtualKey)) return 0;
    unsigned bits = Down(virtualKey) ? 0x8000u : 0u;
    // Reading and clearing in one step reports a press once. Only the queried key's mark goes:
    // asking for VK_CONTROL leaves VK_LCONTROL's set.
    if (States().pressedSinceQuery[virtualKey].exchange(false)) bits |= 1u;
    return static_cast<SHORT>(bits);
}
