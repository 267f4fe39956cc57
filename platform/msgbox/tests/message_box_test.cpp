/*
 * Checks message boxes at two levels. The fixture tests call MessageBoxW with a scripted responder
 * and a virtual clock, then read the answers and the records kept by MessageBoxes. The terminal
 * tests drive a TerminalResponder directly over string streams, so they leave no record and need
 * no fixture. Since MessageBoxes is one object for the whole process, the fixture sets it up
 * before each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/msgbox.h"
#include "platform/services/message_box_service.h"
#include "platform/thread.h"
#include "runtime_test_support.h"

namespace {

using luma::msgbox::MessageBoxes;
using luma::msgbox::MessageBoxRecord;
using luma::msgbox::ScriptedResponder;
using luma::msgbox::TerminalResponder;

// The parts add up to 0x2000 + 0x10000 + 0x30 + 0x5 = 0x12035.
constexpr UINT kRetryCancelStyle =
    MB_TASKMODAL | MB_SETFOREGROUND | MB_ICONEXCLAMATION | MB_RETRYCANCEL;
constexpr UINT kOkStyle = MB_TASKMODAL | MB_SETFOREGROUND | MB_ICONEXCLAMATION | MB_OK;

class MessageBoxTest : public luma::testing::VirtualClockTest {
  protected:
    void SetUp() override {
        VirtualClockTest::SetUp();
        // The test keeps its own reference so that it can push answers after the responder is
        // installed.
        script_ = std::make_shared<ScriptedResponder>(IDCANCEL);
        MessageBoxes::Instance().SetResponder(script_);
        MessageBoxes::Instance().ClearShown();
    }
    void TearDown() override {
        // Null brings back the default responder. The listener must go as well, since it may refer
        // to locals of the finished test.
        MessageBoxes::Instance().SetResponder(nullptr);
        MessageBoxes::Instance().SetListener(nullptr);
        MessageBoxes::Instance().ClearShown();
        VirtualClockTest::TearDown();
    }
    std::shared_ptr<ScriptedResponder> script_;
};

TEST_F(MessageBoxTest, StylesOfThePrinterMessages) {
    // These fixed numbers catch a change in any of the constants that make up the styles.
    EXPECT_EQ(kRetryCancelStyle, 0x12035u);
    EXPECT_EQ(kOkStyle, 0x12030u);
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND, 0x10024u);
    EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND, 0x10030u);
}

TEST_F(MessageBoxTest, ScriptedAnswersThenTheDefault) {
    script_->Push(IDRETRY);
    script_->Push(IDRETRY);
    // Runs on the virtual clock and moves it three minutes on, which the recorded tick must show.
    Sleep(180000);
    EXPECT_EQ(MessageBoxW(nullptr, u"Printer is not connected.", nullptr, kRetryCancelStyle),
              IDRETRY);
    EXPECT_EQ(MessageBoxW(nullptr, u"Paper empty.", nullptr, kRetryCancelStyle), IDRETRY);
    // Both pushed answers are used up, so this one is the responder's default.
    EXPECT_EQ(MessageBoxW(nullptr, u"Paper empty.", nullptr, kRetryCancelStyle), IDCANCEL);
    EXPECT_EQ(Elapsed(), 180000u) << "a scripted answer takes no time";
    auto shown = MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, u"Printer is not connected.");
    // A null caption is recorded as the text actually shown.
    EXPECT_EQ(shown[0].caption, u"Error");
    EXPECT_EQ(shown[0].style, 0x12035u);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].threadId, GetCurrentThreadId());
    EXPECT_EQ(shown[0].tick, kStart + 180000);
    EXPECT_EQ(shown[2].answer, IDCANCEL);
}

TEST_F(MessageBoxTest, AnAnswerTheBoxCannotGiveBecomesItsCloseAnswer) {
    // Each row gives a style, the scripted reply and the result. Replies that the box offers pass
    // through; the others become Cancel if there is one, else No, Abort or OK.
    struct Case {
        UINT style;
        int scripted;
        int expected;
    } cases[] = {
        {kOkStyle, IDRETRY, IDOK},
        {kRetryCancelStyle, IDOK, IDCANCEL},
        {MB_YESNO, IDCANCEL, IDNO},
        {MB_YESNO, IDYES, IDYES},
        {MB_ABORTRETRYIGNORE, IDOK, IDABORT},
        {MB_YESNOCANCEL, IDRETRY, IDCANCEL},
        {MB_CANCELTRYCONTINUE, IDCONTINUE, IDCONTINUE},
    };
    for (const auto& c : cases) {
        // One push for one box leaves the queue empty again, so rows don't affect each other.
        script_->Push(c.scripted);
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.style), c.expected) << std::hex << c.style;
    }
}

TEST_F(MessageBoxTest, StyleWithoutButtonsFails) {
    // Clears the thread's last error, so the value checked below must come from this call.
    SetLastError(0);
    // 7 lies within MB_TYPEMASK but has no button set.
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The refused box must not appear in the record.
    EXPECT_TRUE(MessageBoxes::Instance().Shown().empty());
}

DWORD ShowFromThread(LPVOID p) {
    // The thread's parameter carries its index, not an address.
    auto index = reinterpret_cast<ULONG_PTR>(p);
    // Thread 0 shows its box at once and thread 3 after 45000 ms, so the order of the boxes is
    // fixed.
    Sleep(static_cast<DWORD>(15000 * index));
    std::u16string text = u"box " + std::u16string(1, static_cast<char16_t>(u'0' + index));
    return static_cast<DWORD>(MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK));
}

TEST_F(MessageBoxTest, BoxesFromSeveralThreadsAreAllRecorded) {
    int heard = 0;
    MessageBoxes::Instance().SetListener(
        [&](const MessageBoxRecord&) { ++heard; });  // boxes come one by one
    HANDLE threads[4];
    DWORD ids[4];
    for (ULONG_PTR i = 0; i < 4; ++i)
        threads[i] =
            CreateThread(nullptr, 0, ShowFromThread, reinterpret_cast<LPVOID>(i), 0, &ids[i]);
    // Waits for all four threads, so the records and the count are complete when they are read.
    ASSERT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : threads) CloseHandle(h);
    auto shown = MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The ticks are 0, 15000, 30000 and 45000 after the start, matching the threads' indexes.
        EXPECT_EQ(shown[i].tick - kStart, 15000u * i) << "one box every 15 seconds";
        EXPECT_EQ(shown[i].threadId, ids[i]);
        EXPECT_EQ(shown[i].answer, IDOK);
    }
    EXPECT_EQ(heard, 4);
}

TEST(TerminalResponderTest, AsksUntilAButtonIsNamed) {
    // The input may hold several lines. "maybe" and "9" name no button of a Yes/No box, so each is
    // asked again before "y" is taken.
    struct Case {
        const char* input;
        UINT style;
        int expected;
    } cases[] = {
        {"r\n", MB_RETRYCANCEL, IDRETRY},
        {"Cancel\n", MB_RETRYCANCEL, IDCANCEL},
        {"2\n", MB_RETRYCANCEL, IDCANCEL},
        {"\n", MB_RETRYCANCEL, IDRETRY},  // the default button
        {"\n", MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"", MB_RETRYCANCEL, IDCANCEL},  // no more input closes the box
        {"", MB_OK, IDOK},
        {"maybe\n9\ny\n", MB_YESNO, IDYES},
        {"c\ncont\n", MB_CANCELTRYCONTINUE, IDCONTINUE},  // "c" names two buttons
    };
    for (const auto& c : cases) {
        // Each case gets fresh streams, so unread input or earlier output can't reach the next
        // one.
        std::istringstream in(c.input);
        std::ostringstream out;
        TerminalResponder responder(in, out);
        MessageBoxRecord box;
        box.text = u"Paper empty.";
        box.caption = u"LUMETRA";
        box.style = c.style;
        // The responder is asked directly, without the correction that MessageBoxW makes, so the
        // result is its own.
        EXPECT_EQ(responder.Answer(box), c.expected) << c.input;
        EXPECT_NE(out.str().find("== LUMETRA =="), std::string::npos);
        EXPECT_NE(out.str().find("Paper empty."), std::string::npos);
    }
}

TEST(TerminalResponderTest, ShowsTheTextInUtf8WithItsButtons) {
    std::istringstream in("1\n");
    std::ostringstream out;
    TerminalResponder responder(in, out);
    MessageBoxRecord box;
    box.text = u"\u7528\u7D19\u304C\u3042\u308A\u307E\u305B\u3093\u3002";
    box.caption = u"Error";
    box.style = kRetryCancelStyle;
    EXPECT_EQ(responder.Answer(box), IDRETRY);
    // The UTF-8 bytes of the first two characters, U+7528 and U+7D19, three bytes each.
    EXPECT_NE(out.str().find("\xE7\x94\xA8\xE7\xB4\x99"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[!] "), std::string::npos);
    // No default button is given in the style, so the first one is marked.
    EXPECT_NE(out.str().find("1) Retry (default)  2) Cancel"), std::string::npos) << out.str();
}

}  // namespace
