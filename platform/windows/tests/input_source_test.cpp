// Input from another thread, and message boxes answered with the keyboard.
#include <thread>

#include "platform/msgbox.h"
#include "window_test_support.h"

namespace luma::windows::testing {
namespace {

// Runs modal dialogs on the test's own thread while the input comes from elsewhere: from a second
// thread through a ThreadedInputSource, or from a Steps list whose later steps answer a message
// box opened by an earlier one. In both cases DialogBoxIndirectParamW blocks until OkProc ends the
// dialog or the input runs out. The input source must therefore be set before the dialog is
// opened.
class InputSourceTest : public WindowTest {};

// Adds 100 to the id, so a result of 101 for OK shows that the dialog ended through this
// procedure.
INT_PTR OkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam) + 100);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(InputSourceTest, AnotherThreadSeesTheModelAtRestAfterEachJob) {
    auto source = std::make_shared<ThreadedInputSource>();
    SetInputSource(source);
    auto bytes = Dialog({{WC_EDITW, 10, u"", WS_TABSTOP, 10, 10, 40, 12},
                         {WC_BUTTONW, IDOK, u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 30, 40, 14}});
    std::u16string seen;
    bool typed = false, pressed = false;
    std::thread host([&] {
        typed = source->Run([] {
            Focus(10);
            Type(u"42");
        });
        // A job of its own, so the text is read after the typing job is over.
        source->Run([&] { seen = ControlOf(Topmost(), 10).text; });
        pressed = source->Run([] { Key("Enter"); });
    });
    INT_PTR result = DialogBoxIndirectParamW(nullptr, AsTemplate(bytes), nullptr, OkProc, 0);
    // Joined before the checks, because the host thread writes typed and pressed.
    host.join();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(pressed);  // finished: the loop stopped after the job
    EXPECT_EQ(seen, u"42");
    EXPECT_EQ(result, IDOK + 100);
    source->Close();
    EXPECT_FALSE(source->Run([] {}));
}

TEST_F(InputSourceTest, MessageBoxesAnswerEnterWithTheDefaultButtonAndEscapeWithTheirCloseAnswer) {
    struct Case {
        UINT style;
        const char* key;
        int answer;
    };
    for (const Case& c :
         {Case{MB_YESNO | MB_DEFBUTTON2, "Enter", IDNO}, Case{MB_OK, "Escape", IDOK},
          Case{MB_RETRYCANCEL, "Escape", IDCANCEL}, Case{MB_YESNO, "Alt+Y", IDYES}}) {
        ResetForTests();
        int answer = 0;
        auto bytes = Dialog({});
        // The first step is still inside MessageBoxW when the second presses the key; answer is
        // set once the box closes, before the third step runs.
        SetInputSource(std::make_shared<Steps>(std::vector<std::function<void()>>{
            [&] { answer = MessageBoxW(Topmost().window, u"Sure?", u"Test", c.style); },
            [&] { ASSERT_TRUE(Key(c.key)); },
            [&] { EXPECT_EQ(Topmost().kind, WindowKind::Dialog); }}));
        DialogBoxIndirectParamW(nullptr, AsTemplate(bytes), nullptr, OkProc, 0);
        EXPECT_EQ(answer, c.answer) << c.key;
    }
}

}  // namespace
}  // namespace luma::windows::testing
