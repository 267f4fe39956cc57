/*
 * Checks the key query against states set through the keyboard service: the down and pressed bits,
 * left and right Ctrl reaching the generic key, and codes out of range. KeyHeld presses a key for
 * one scope, so leaving the block is the release. The tests share one process-wide keyboard, so
 * the fixture releases every key before and after each.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/services/keyboard_service.h"

namespace {

using luma::keyboard::Keyboard;
using luma::keyboard::KeyHeld;

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { Keyboard::Instance().ReleaseAll(); }
    void TearDown() override { Keyboard::Instance().ReleaseAll(); }
};

TEST_F(KeyboardTest, CtrlIsUpUnlessHeld) {
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    {
        KeyHeld ctrl(VK_CONTROL);
        SHORT state = GetAsyncKeyState(VK_CONTROL);
        EXPECT_LT(state, 0) << "the high bit marks a key that is down";
        EXPECT_EQ(state & 1, 1) << "pressed since the last call";
        // The query above used up the pressed mark, so the low bit is 0 though Ctrl is still held.
        EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 1, 0);
        EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    }
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

TEST_F(KeyboardTest, EitherCtrlKeyHoldsCtrl) {
    for (int key : {VK_LCONTROL, VK_RCONTROL}) {
        KeyHeld held(key);
        EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
        EXPECT_LT(GetAsyncKeyState(key), 0);
        EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    }
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(KeyboardTest, KeysOutsideTheRangeAreUp) {
    Keyboard::Instance().SetKeyDown(-1, true);
    Keyboard::Instance().SetKeyDown(256, true);
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    EXPECT_FALSE(Keyboard::Instance().IsKeyDown(256));
}

}  // namespace
