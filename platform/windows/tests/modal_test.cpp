// Modal loops fed by an input source: Enter and Escape, message boxes and
// file dialogs inside a dialog, mouse capture and the paint cycle.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/common_dialogs.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/services/message_box_service.h"
#include "platform/services/text.h"
#include "window_test_support.h"

namespace luma::windows::testing {
namespace {

// Runs dialogs whose modal loops take their input from a list of steps, and checks what each step
// finds and what the loop returns. A step that opens a message box or file dialog stays on the
// stack while the nested loop takes the following steps, so a later step can answer it and let it
// finish. The dialog procedures reach test data through file-level pointers, which must be set
// before a window that uses them opens. When the steps run out, a dialog still open closes as if
// cancelled.
Commands* commands = nullptr;

INT_PTR EndingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        // Recorded before the id is tested, so commands that leave the dialog open can be counted
        // too.
        commands->got.emplace_back(LOWORD(wParam), HIWORD(wParam));
        // The notification code is not looked at, so an edit in such a dialog needs another id;
        // the one in the Enter test has 3, and its notices are merely recorded.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 5)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class ModalTest : public WindowTest {
  protected:
    // Blocks until the dialog ends and returns the value given to EndDialog. An empty item list
    // gives a dialog without controls, which serves as a loop to run the steps in. Commands from
    // several runs in one test add up in commands_, as nothing here clears it.
    INT_PTR Run(const std::vector<Item>& items, std::vector<std::function<void()>> steps) {
        commands = &commands_;
        bytes_ = Dialog(items);
        SetInputSource(std::make_shared<Steps>(std::move(steps)));
        return DialogBoxIndirectParamW(nullptr, AsTemplate(bytes_), nullptr, EndingProc, 0);
    }
    Commands commands_;
    std::vector<BYTE> bytes_;
};

TEST_F(ModalTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    struct Case {
        const char* key;
        DWORD fiveStyle;
        INT_PTR result;
    };
    // With button 5 as default, Enter gives 5. With no default button it gives IDOK, though the
    // dialog has no such control. Escape gives IDCANCEL even when there is a default.
    for (const Case& c : {Case{"Enter", BS_DEFPUSHBUTTON, 5}, Case{"Enter", BS_PUSHBUTTON, IDOK},
                          Case{"Escape", BS_DEFPUSHBUTTON, IDCANCEL}}) {
        ResetForTests();
        // Empty after the reset, so the value checked below must come from this run.
        EXPECT_EQ(LastDialogResult(), std::nullopt);
        // The edit has the focus (the first tab stop): Enter goes to the default button.
        INT_PTR result = Run({{WC_EDITW, 3, u"", WS_TABSTOP, 10, 10, 40, 12},
                              {WC_BUTTONW, 5, u"Five", WS_TABSTOP | c.fiveStyle, 10, 30, 40, 14}},
                             {[&] { ASSERT_TRUE(Key(c.key)); }});
        EXPECT_EQ(result, c.result) << c.key;
        EXPECT_EQ(LastDialogResult(), c.result) << "kept for a caller that does not pass it on";
    }
}

// A dialog whose button 7 opens a second dialog over it.
std::vector<BYTE>* innerDialog = nullptr;
// Leaves other commands unhandled. The Tab and mnemonic test uses it too, as the procedure of its
// single dialog.
INT_PTR InnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
INT_PTR OpenerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == 7 && HIWORD(wParam) == BN_CLICKED) {
        // Does not return until InnerProc ends the inner dialog, so the outer command is still
        // being handled while the next steps run in the inner loop. innerDialog must point at live
        // template bytes by then.
        DialogBoxIndirectParamW(nullptr, AsTemplate(*innerDialog), dialog, InnerProc, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

TEST_F(ModalTest, ADialogOpensOnItsFirstTabStopAndClosingGivesTheFocusBack) {
    // The inner dialog's first tab stop is an edit after a label: it has the
    // focus, its text selected, as soon as the dialog shows.
    std::vector<BYTE> inner = Dialog({{WC_STATICW, 30, u"&Name:", 0, 10, 10, 40, 8},
                                      {WC_EDITW, 32, u"abc", WS_TABSTOP, 60, 10, 40, 12},
                                      {WC_BUTTONW, IDOK, u"OK", WS_TABSTOP, 10, 40, 40, 14}});
    innerDialog = &inner;
    std::vector<BYTE> outer = Dialog({{WC_EDITW, 6, u"", WS_TABSTOP, 10, 10, 40, 12},
                                      {WC_BUTTONW, 7, u"&Open", WS_TABSTOP, 10, 30, 40, 14}});
    auto focused = [] {
        for (const auto& c : Topmost().controls)
            if (c.focused) return c;
        // A blank state when no control has the focus, so the steps can compare fields without a
        // null test.
        return ControlState{};
    };
    // The first, third and fifth steps run with the outer dialog on top, the second and fourth
    // with the inner one. Each way of opening and closing is thus followed by a look at the focus.
    SetInputSource(std::make_shared<Steps>(std::vector<std::function<void()>>{
        [&] {
            EXPECT_EQ(focused().id, 6) << "the outer dialog opens on its first tab stop";
            ASSERT_TRUE(Key("Alt+O"));  // the mnemonic clicks the button, which keeps the focus
        },
        [&] {
            ControlState edit = focused();
            EXPECT_EQ(edit.id, 32);
            // The end of a selection is exclusive: all of "abc" is 0 to 3.
            EXPECT_EQ(edit.selStart, 0);
            EXPECT_EQ(edit.selEnd, 3);
            ASSERT_TRUE(Key("Escape"));
        },
        [&] {
            EXPECT_EQ(focused().id, 7) << "the focus is back where the dialog was opened from";
            ASSERT_TRUE(Click(7));
        },
        [&] { ASSERT_TRUE(Click(IDOK)); },
        [&] {
            EXPECT_EQ(focused().id, 7) << "also after a click and OK";
            ASSERT_TRUE(Key("Escape"));
        }}));
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(outer), nullptr, OpenerProc, 0),
              IDCANCEL);
}

TEST_F(ModalTest, TabAndMnemonicsSelectAnEditsWholeTextAndAClickPlacesTheCaret) {
    std::vector<BYTE> bytes = Dialog({{WC_STATICW, 30, u"&Copies:", 0, 10, 10, 40, 8},
                                      {WC_EDITW, 31, u"12", WS_TABSTOP, 60, 10, 40, 12},
                                      {WC_BUTTONW, 32, u"Go", WS_TABSTOP, 10, 30, 40, 14}});
    auto edit = [] { return ControlOf(Topmost(), 31); };
    SetInputSource(std::make_shared<Steps>(std::vector<std::function<void()>>{
        [&] {
            RECT r = edit().rect;
            // Three pixels in from the left edge and half-way down lies inside the edit. The
            // button goes down and up to make a full click.
            ASSERT_TRUE(Mouse(MouseAction::Down, r.left + 3, (r.top + r.bottom) / 2));
            ASSERT_TRUE(Mouse(MouseAction::Up, r.left + 3, (r.top + r.bottom) / 2));
        },
        [&] {
            EXPECT_TRUE(edit().focused);
            EXPECT_EQ(edit().selStart, edit().selEnd) << "a click leaves a caret";
            // The mnemonic belongs to the label, which cannot take the focus, so it passes to the
            // next control, the edit.
            ASSERT_TRUE(Key("Alt+C"));
        },
        [&] {
            EXPECT_EQ(edit().selStart, 0);
            EXPECT_EQ(edit().selEnd, 2);
            ASSERT_TRUE(Type(u"5"));
            // Leaves the edit, so that Shift+Tab in the next step enters it afresh and has to
            // select the text again.
            ASSERT_TRUE(Key("Tab"));
        },
        [&] {
            EXPECT_EQ(edit().text, u"5") << "typing replaced the selection";
            ASSERT_TRUE(Key("Shift+Tab"));
        },
        [&] {
            // One character is left after the typing, so the whole text is now 0 to 1.
            EXPECT_EQ(edit().selStart, 0);
            EXPECT_EQ(edit().selEnd, 1);
            ASSERT_TRUE(Key("Escape"));
        }}));
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(bytes), nullptr, InnerProc, 0), IDCANCEL);
}

TEST_F(ModalTest, SetForegroundWindowRaisesTheWindowAndWhatItOwns) {
    // Created with WS_VISIBLE, so each window is open at once without ShowWindow. No loop runs in
    // this test.
    auto popup = [](const char16_t* title, HWND owner) {
        return CreateWindowExW(0, u"#32770", title, WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, owner,
                               nullptr, nullptr, nullptr);
    };
    HWND first = popup(u"first", nullptr);
    HWND owned = popup(u"owned", first);
    HWND second = popup(u"second", nullptr);
    EXPECT_EQ(Topmost().window, second);
    EXPECT_EQ(GetForegroundWindow(), nullptr) << "showing a window does not make it the foreground";
    ASSERT_TRUE(SetForegroundWindow(first));
    std::vector<HWND> order;
    for (const auto& w : OpenWindows()) order.push_back(w.window);
    // OpenWindows lists from bottom to top. Raising first puts it over second, and owned moves
    // along to stay above its owner, so the raised window itself is at index 1 and not last.
    EXPECT_EQ(order, (std::vector<HWND>{second, first, owned}));
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_TRUE(OpenWindows()[1].foreground);
    // A value that is no window's handle is refused.
    EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(0x1234)));
    // Destroying an owner destroys the windows it owns, so second is the one left. The foreground
    // becomes null and does not pass on to it.
    DestroyWindow(first);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(Topmost().window, second);
}

TEST_F(ModalTest, ADisabledDefaultButtonIgnoresEnterAndTheLoopClosesWhenInputEnds) {
    INT_PTR result =
        Run({{WC_BUTTONW, 5, u"Five", WS_TABSTOP | BS_DEFPUSHBUTTON | WS_DISABLED, 10, 30, 40, 14}},
            {[&] { ASSERT_TRUE(Key("Enter")); },
             [&] {
                 // EndingProc ends the dialog on 5 and on IDOK alike, so a dialog that is still
                 // open shows that Enter did not fall back to IDOK either.
                 EXPECT_EQ(Topmost().kind, WindowKind::Dialog);
                 EXPECT_EQ(commands_.Count(5, BN_CLICKED), 0);
             }});
    EXPECT_EQ(result, IDCANCEL);  // no more input: closed as Escape closes it
    EXPECT_EQ(LastDialogResult(), IDCANCEL);
}

TEST_F(ModalTest, AMessageBoxInADialogIsTheTopmostWindowUntilAnswered) {
    // The record of shown boxes belongs to a shared instance; it is emptied so that the two
    // counted at the end are this test's own.
    luma::msgbox::MessageBoxes::Instance().ClearShown();
    int answer = 0;
    // No tab stop: nothing has the focus, and Enter is the default IDOK.
    INT_PTR result = Run({{WC_BUTTONW, 7, u"Ask", 0, 10, 30, 40, 14}},
                         {[&] {
                              HWND dialog = Topmost().window;
                              // This step waits here while the second one answers the box. The
                              // assignment happens after that, in time for the third step to check
                              // it.
                              answer = MessageBoxW(dialog, u"Printer is busy.", u"LUMETRA",
                                                   MB_RETRYCANCEL | MB_ICONEXCLAMATION);
                          },
                          [&] {
                              WindowState box = Topmost();
                              EXPECT_EQ(box.kind, WindowKind::MessageBox);
                              EXPECT_EQ(box.text, u"Printer is busy.");
                              EXPECT_EQ(box.caption, u"LUMETRA");
                              EXPECT_EQ(box.templateId, 0);
                              // The dialog stays open beneath the box, which makes two.
                              EXPECT_EQ(OpenWindows().size(), 2u);
                              std::string error;
                              // A Retry/Cancel box has no Yes button, so the answer is refused and
                              // the box stays open for the valid one that follows.
                              EXPECT_FALSE(AnswerMessageBox(IDYES, &error));
                              ASSERT_TRUE(AnswerMessageBox(IDRETRY));
                          },
                          [&] {
                              EXPECT_EQ(answer, IDRETRY);
                              EXPECT_EQ(Topmost().kind, WindowKind::Dialog);
                              // An answer armed beforehand is taken by the next box, so this
                              // MessageBoxW returns within the same step and needs no further one.
                              // The count of zero below shows that the answer was used up.
                              ArmMessageBoxAnswer(IDOK);
                              answer = MessageBoxW(nullptr, u"Done.", u"LUMETRA", MB_OKCANCEL);
                              EXPECT_EQ(answer, IDOK);
                              EXPECT_EQ(ArmedMessageBoxAnswers(), 0u);
                              // There is no default button, so Enter sends IDOK and EndingProc
                              // ends the dialog with it.
                              ASSERT_TRUE(Key("Enter"));
                          }});
    EXPECT_EQ(result, IDOK);
    auto shown = luma::msgbox::MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), 2u);
    // Listed in the order shown, the armed box included.
    EXPECT_EQ(shown[0].answer, IDRETRY);
    EXPECT_EQ(shown[1].answer, IDOK);
}

TEST_F(ModalTest, AMessageBoxOutsideAUiSessionGoesToTheResponder) {
    auto scripted = std::make_shared<luma::msgbox::ScriptedResponder>(IDCANCEL);
    // The pushed answer goes ahead of the IDCANCEL given to the constructor.
    scripted->Push(IDRETRY);
    luma::msgbox::MessageBoxes::Instance().SetResponder(scripted);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, MB_RETRYCANCEL), IDRETRY);
    // The instance outlives this test, so the scripted responder is taken out again.
    luma::msgbox::MessageBoxes::Instance().SetResponder(nullptr);
}

TEST_F(ModalTest, ABoxLeftUnansweredClosesWithItsCloseAnswer) {
    int answer = 0;
    // No step follows to answer the box, so the end of the input closes it. A Yes/No box has no
    // Cancel button, and its close answer is IDNO.
    Run({}, {[&] {
            answer = MessageBoxW(Topmost().window, u"Delete?", u"Port", MB_YESNO | MB_ICONQUESTION);
        }});
    EXPECT_EQ(answer, IDNO);
}

class FileDialogTest : public ModalTest {
  protected:
    void SetUp() override {
        ModalTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ =
            std::filesystem::temp_directory_path() / ("luma-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a dialog lists it.
        std::ofstream(folder_ / "old.lca") << "x";
    }
    // The reverse order of SetUp: the folder goes first, then the base fixture.
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        ModalTest::TearDown();
    }
    // The result points into the fixture: file_ receives the chosen path and dir_ holds the
    // folder. Each call replaces dir_ and shares the same file_, so finish with one structure
    // before asking for the next.
    OPENFILENAMEW Ofn(DWORD flags) {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        // Pairs of description and pattern, each ended by a null. The literal's own terminator
        // adds the second null that ends the list.
        ofn.lpstrFilter = u"Color adjust file (*.lca)\0*.lca\0All files\0*.*\0";
        ofn.lpstrFile = file_;
        // Counted in characters, and must match the size of file_.
        ofn.nMaxFile = 512;
        ofn.lpstrDefExt = u"LCA";
        ofn.Flags = flags;
        dir_ = luma::ToUtf16(folder_.string());
        ofn.lpstrInitialDir = dir_.c_str();
        return ofn;
    }
    std::filesystem::path folder_;
    std::u16string dir_;
    WCHAR file_[512] = {};
};

TEST_F(FileDialogTest, AnArmedNameGetsTheDefaultExtensionAndTheChecks) {
    // Each flag starts as the opposite of what is expected, so a call that is not reached fails
    // the test.
    BOOL saved = FALSE, opened = TRUE, cancelled = TRUE;
    OPENFILENAMEW save = Ofn(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    Run({}, {[&] {
                 ArmFileAnswer(u"new");
                 // The armed name answers the call without a dialog. "new" has no extension, so
                 // lpstrDefExt is added in the case it was given.
                 saved = GetSaveFileNameW(&save);
                 EXPECT_EQ(std::u16string(file_), dir_ + u"/new.LCA");
                 // Both offsets are character positions in file_. The extension starts after the
                 // dot, four characters past the name in "new.LCA".
                 EXPECT_EQ(std::u16string(file_ + save.nFileOffset), u"new.LCA");
                 EXPECT_EQ(std::u16string(file_ + save.nFileExtension), u"LCA");
                 // A missing file to open: the dialog says so and stays for the person.
                 ArmFileAnswer(u"missing.lca");
                 ArmMessageBoxAnswer(IDOK);
                 OPENFILENAMEW open = Ofn(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
                 // The armed IDOK answers the message about the missing file, then the call waits
                 // in the interactive dialog. The empty second step gives it nothing to accept and
                 // the input ends, so it returns FALSE and this step goes on from here.
                 opened = GetOpenFileNameW(&open);
                 // No name stands for cancelling.
                 ArmFileAnswer(std::nullopt);
                 OPENFILENAMEW again = Ofn(OFN_FILEMUSTEXIST);
                 cancelled = GetOpenFileNameW(&again);
                 // Zero tells a cancelled dialog from one that failed.
                 EXPECT_EQ(CommDlgExtendedError(), 0u);
             },
             [&] {}});
    EXPECT_TRUE(saved);
    EXPECT_FALSE(opened);  // the interactive dialog was closed when the input ended
    EXPECT_FALSE(cancelled);
}

TEST_F(FileDialogTest, TheInteractiveDialogListsTheFolderAndAsksBeforeReplacing) {
    BOOL saved = FALSE;
    OPENFILENAMEW save = Ofn(OFN_OVERWRITEPROMPT);
    Run({}, {[&] { saved = GetSaveFileNameW(&save); },
             [&] {
                 WindowState dialog = Topmost();
                 ASSERT_EQ(dialog.kind, WindowKind::FileDialog);
                 EXPECT_EQ(dialog.folder, dir_);
                 auto list = ControlOf(dialog, IDC_FILE_LIST);
                 EXPECT_NE(std::find(list.items.begin(), list.items.end(), u"old.lca"),
                           list.items.end());
                 ASSERT_TRUE(SelectItem(IDC_FILE_LIST, u"old.lca"));
                 // Armed before the click, because the click itself brings up the question:
                 // old.lca exists and OFN_OVERWRITEPROMPT is set.
                 ArmMessageBoxAnswer(IDNO);
                 ASSERT_TRUE(Click(IDOK));
             },
             [&] {
                 EXPECT_EQ(Topmost().kind, WindowKind::FileDialog);  // not replaced: still open
                 ASSERT_TRUE(Focus(IDC_FILE_NAME));
                 // Takes the place of old.lca in the name field. No file is called other.LCA, so
                 // Enter raises no question this time.
                 ASSERT_TRUE(Type(u"other"));
                 ASSERT_TRUE(Key("Enter"));
             },
             [&] {}});
    EXPECT_TRUE(saved);
    EXPECT_EQ(std::u16string(file_), dir_ + u"/other.LCA");
}

// A window that draws itself and follows the mouse with the capture.
struct Mouse {
    // Message, x, y and key flags, in order of arrival.
    std::vector<std::tuple<UINT, int, int, WPARAM>> got;
    int paints = 0;
    RECT lastPaint{};
};
// Must point at a live object before a window with DrawingProc opens, as painting already writes
// through it.
Mouse* mouse = nullptr;

// Does not call EndDialog, so a modal dialog with this procedure closes when its input ends.
INT_PTR DrawingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_LBUTTONDOWN:
            // Taken on the press, so that moves and the release reach this window even when the
            // pointer has left it.
            SetCapture(dialog);
            [[fallthrough]];
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            // These macros keep the sign. A y of -20 read with HIWORD would come out as 65516.
            mouse->got.emplace_back(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
            if (message == WM_LBUTTONUP) ReleaseCapture();
            return TRUE;
        case WM_PAINT: {
            ++mouse->paints;
            PAINTSTRUCT ps;
            // Fills in rcPaint and marks the area as valid; without it the window would stay due
            // for painting.
            HDC dc = BeginPaint(dialog, &ps);
            mouse->lastPaint = ps.rcPaint;
            RECT r{0, 0, 20, 20};
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            // The picture test samples a pixel inside this square at the client origin.
            FillRect(dc, &r, red);
            DeleteObject(red);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

TEST_F(ModalTest, TheCaptureKeepsTheMouseWithTheWindowOutsideItsArea) {
    Mouse m;
    mouse = &m;
    bytes_ = Dialog({{WC_BUTTONW, 3, u"Push", WS_TABSTOP, 100, 10, 40, 14}});
    // A modeless dialog: no loop runs, and the Mouse calls below deliver the input directly.
    HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(bytes_), nullptr, DrawingProc, 0);
    ShowWindow(dialog, SW_SHOW);
    // Qualified because the struct Mouse above hides the function of that name here.
    ASSERT_TRUE(luma::windows::Mouse(MouseAction::Down, 10, 12));
    EXPECT_EQ(GetCapture(), dialog);
    ASSERT_TRUE(
        luma::windows::Mouse(MouseAction::Move, 5000, -20));  // far outside, and over nothing
    ASSERT_TRUE(luma::windows::Mouse(MouseAction::Up, 5000, -20));
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(m.got.size(), 3u);
    EXPECT_EQ(m.got[1], std::make_tuple(WM_MOUSEMOVE, 5000, -20, MK_LBUTTON));
    // The flags tell the state after the event, so the release no longer carries MK_LBUTTON.
    EXPECT_EQ(std::get<3>(m.got[2]), 0u);
    // Over the button without the capture the button gets it, not the dialog.
    RECT button = ControlOf(Topmost(), 3).rect;
    ASSERT_TRUE(
        luma::windows::Mouse(MouseAction::Down, (button.left + button.right) / 2, button.top + 2));
    ASSERT_TRUE(
        luma::windows::Mouse(MouseAction::Up, (button.left + button.right) / 2, button.top + 2));
    EXPECT_EQ(m.got.size(), 3u);
}

TEST_F(ModalTest, InvalidatedWindowsPaintOnceWhenTheLoopIsIdleAndShowInThePicture) {
    Mouse m;
    mouse = &m;
    bytes_ = Dialog({});
    SetInputSource(std::make_shared<Steps>(std::vector<std::function<void()>>{
        [&] {
            HWND dialog = Topmost().window;
            EXPECT_EQ(m.paints, 1);  // shown, then painted before the first idle
            RECT part{5, 6, 30, 40};
            InvalidateRect(dialog, &part, FALSE);
            // Adds to an area already due for painting. The count stays at 1 within this step and
            // rises to 2, not 3, once the loop is idle.
            InvalidateRect(dialog, &part, FALSE);
            EXPECT_EQ(m.paints, 1);
        },
        [&] {
            EXPECT_EQ(m.paints, 2);
            EXPECT_EQ(m.lastPaint.left, 5);
            EXPECT_EQ(m.lastPaint.bottom, 40);
            HWND dialog = Topmost().window;
            // A null rectangle means the whole client area. UpdateWindow then paints at once
            // without waiting for idle, so the count is 3 on the next line.
            InvalidateRect(dialog, nullptr, TRUE);
            UpdateWindow(dialog);
            EXPECT_EQ(m.paints, 3);
            Picture picture;
            ASSERT_TRUE(RenderTopmost(picture));
            WindowState s = Topmost();
            POINT client{0, 0};
            ClientToScreen(dialog, &client);
            // The picture starts at the window's corner, frame included, so the client origin is
            // first taken relative to it. Three pixels further in is inside the red square.
            int x = client.x - s.rect.left + 3, y = client.y - s.rect.top + 3;
            // Three bytes per pixel and no padding between rows: at a width of 200, x 10 and y 20
            // give (20 * 200 + 10) * 3 = 12030.
            std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                 static_cast<std::size_t>(x)) *
                3;
            ASSERT_LT(at + 2, picture.rgb.size());
            EXPECT_EQ(picture.rgb[at], 255);
            EXPECT_EQ(picture.rgb[at + 1], 0);
            EXPECT_EQ(picture.rgb[at + 2], 0);
        }}));
    DialogBoxIndirectParamW(nullptr, AsTemplate(bytes_), nullptr, DrawingProc, 0);
    EXPECT_EQ(Topmost().kind, WindowKind::None);
}

TEST_F(ModalTest, PostedMessagesArriveAfterTheCurrentOne) {
    std::vector<int> order;
    // The procedure must be a lambda without captures to convert to a function pointer, so it
    // reaches order through this static.
    static std::vector<int>* seen = nullptr;
    seen = &order;
    bytes_ = Dialog({});
    SetInputSource(std::make_shared<Steps>(std::vector<std::function<void()>>{[&] {
        HWND dialog = Topmost().window;
        // The posted 1 waits in the queue, while the sent 2 runs the procedure inside the call.
        // Hence only 2 is there when the step ends, and the loop delivers 1 before it closes.
        PostMessageW(dialog, WM_USER + 7, 1, 0);
        SendMessageW(dialog, WM_USER + 7, 2, 0);
        EXPECT_EQ(order, std::vector<int>{2});
    }}));
    DialogBoxIndirectParamW(
        nullptr, AsTemplate(bytes_), nullptr,
        [](HWND, UINT msg, WPARAM w, LPARAM) -> INT_PTR {
            if (msg == WM_USER + 7) seen->push_back(static_cast<int>(w));
            return msg == WM_INITDIALOG;
        },
        0);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace luma::windows::testing
