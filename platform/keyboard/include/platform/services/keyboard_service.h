// The keyboard state behind GetAsyncKeyState, set by the host or a test.
#pragma once

namespace luma::keyboard {

class Keyboard {
  public:
    static Keyboard& Instance();
    // Marks a virtual key as held down (or released). Holding VK_LCONTROL or
    // VK_RCONTROL also holds VK_CONTROL, and the same for Shift and Alt.
    void SetKeyDown(int virtualKey, bool down);
    bool IsKeyDown(int virtualKey) const;
    // Releases every key.
    void ReleaseAll();

  private:
    Keyboard() = default;
};

// Holds a key down for the scope's lifetime (tests).
class KeyHeld {
  public:
    explicit KeyHeld(int virtualKey);
    ~KeyHeld();
    KeyHeld(const KeyHeld&) = delete;
    KeyHeld& operator=(const KeyHeld&) = delete;

  private:
    int key_;
};

}  // namespace luma::keyboard
