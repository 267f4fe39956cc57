// Notification chains of the controls on their own: up-down to buddy to
// EN_CHANGE, radio groups, the Tab order and disabled controls, mnemonics.
#include <string>

#include "window_test_support.h"

namespace luma::windows::testing {
namespace {

// Builds small dialogs from lists of items, works them as a person or a program would, and checks
// what the controls tell their dialog. Open points the global recorder at the fixture's own and
// creates the dialog with RecordingProc, which notes each command and the edit's text at that
// moment. The tests then mix simulated input (Click, Key, Type, Spin) with direct messages and
// compare the recorded commands with the controls' state. The recorder must be set before the
// dialog is created, because controls send commands during creation.
struct Recorder {
    Commands commands;
    std::vector<std::u16string> editTexts;  // the edit's text at each EN_CHANGE
    bool initialised = false;
    // Counts each WM_COMMAND that comes before WM_INITDIALOG, whatever its code.
    int changesBeforeInit = 0;
};

// A dialog procedure has a fixed signature and the tests pass it no parameter, so it finds its
// recorder here.
Recorder* recorder = nullptr;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        recorder->initialised = true;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (!recorder->initialised) {
            ++recorder->changesBeforeInit;
            // Early commands are counted but kept out of the lists, so the tests' later counts
            // start from zero.
            return FALSE;
        }
        recorder->commands.got.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (HIWORD(wParam) == EN_CHANGE) {
            WCHAR text[64] = {};
            // Read while the notification is being handled, so editTexts holds each step in
            // between and not just the final text.
            GetDlgItemTextW(dialog, LOWORD(wParam), text, 64);
            recorder->editTexts.push_back(text);
        }
        return TRUE;
    }
    return FALSE;
}

class ControlChainTest : public WindowTest {
  protected:
    HWND Open(const std::vector<Item>& items) {
        bytes_ = Dialog(items);
        recorder = &rec_;
        HWND dialog =
            CreateDialogIndirectParamW(nullptr, AsTemplate(bytes_), nullptr, RecordingProc, 0);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        return dialog;
    }
    Recorder rec_;
    std::vector<BYTE> bytes_;
};

// UDS_AUTOBUDDY takes the control just before the up-down as its buddy, and UDS_SETBUDDYINT writes
// the position into it. Without UDS_WRAP the value stops at the ends of the range.
constexpr DWORD kSpin =
    UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;

TEST_F(ControlChainTest, UpDownWritesItsBuddyWhichTellsTheDialog) {
    // The order of the items matters: the edit must come right before the up-down to become its
    // buddy.
    HWND dialog = Open({{WC_EDITW, 100, u"", WS_TABSTOP | WS_BORDER, 10, 10, 40, 12},
                        {UPDOWN_CLASSW, 101, u"", kSpin, 50, 10, 10, 12}});
    // The buddy got "0" while the dialog was made, before WM_INITDIALOG
    // (EN_UPDATE and EN_CHANGE).
    EXPECT_EQ(rec_.changesBeforeInit, 2);
    // The low word is the upper limit and the high word the lower one, so the range is -5 to 10.
    SendDlgItemMessageW(dialog, 101, UDM_SETRANGE, 0, MAKELPARAM(10, -5));
    // The cast keeps -3 within the low word as 0xFFFD, which is read back as a signed number.
    SendDlgItemMessageW(dialog, 101, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(-3), 0));
    ASSERT_EQ(rec_.editTexts.size(), 1u);
    EXPECT_EQ(rec_.editTexts.back(), u"-3");
    // Clicks on the upper arrow move it up to the end of the range and no further.
    ASSERT_TRUE(Spin(101, true, 20));
    EXPECT_EQ(rec_.editTexts.back(), u"10");
    // One change from UDM_SETPOS and 13 from the steps -3 to 10 make 14; the other 7 of the 20
    // clicks change nothing.
    EXPECT_EQ(rec_.commands.Count(100, EN_CHANGE), 14);  // -3 .. 10, one change each
    EXPECT_EQ(LOWORD(SendDlgItemMessageW(dialog, 101, UDM_GETPOS, 0, 0)), 10);
    // The arrow keys in the buddy move it as well.
    ASSERT_TRUE(Focus(100));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Down"));
    EXPECT_EQ(rec_.editTexts.back(), u"8");
    // A number typed into the buddy is where the next click starts.
    ASSERT_TRUE(Focus(100));
    ASSERT_TRUE(Type(u"-5"));
    ASSERT_TRUE(Spin(101, false));
    // Had the click started from the old position 8, the text would now be 7.
    EXPECT_EQ(rec_.editTexts.back(), u"-5");  // already at the lower end: nothing moves
    ASSERT_TRUE(Spin(101, true));
    EXPECT_EQ(rec_.editTexts.back(), u"-4");
}

TEST_F(ControlChainTest, UpDownReportsABuddyThatIsNoNumberInRange) {
    HWND dialog = Open({{WC_EDITW, 100, u"", WS_TABSTOP, 10, 10, 40, 12},
                        {UPDOWN_CLASSW, 101, u"", kSpin, 50, 10, 10, 12}});
    SendDlgItemMessageW(dialog, 101, UDM_SETRANGE, 0, MAKELPARAM(240, 1));
    SendDlgItemMessageW(dialog, 101, UDM_SETPOS, 0, MAKELPARAM(7, 0));
    struct Case {
        const char16_t* text;
        bool error;
        int pos;
    };
    // The order matters, as each case builds on the position left by the one before. 241 is one
    // above the range and "abc" is no number, so both report an error and keep 12. The last case
    // shows that a good number clears the error and that the lower limit 1 is allowed.
    for (const Case& c : {Case{u"12", false, 12}, Case{u"241", true, 12}, Case{u"abc", true, 12},
                          Case{u"1", false, 1}}) {
        SetDlgItemTextW(dialog, 100, c.text);
        LRESULT got = SendDlgItemMessageW(dialog, 101, UDM_GETPOS, 0, 0);
        // UDM_GETPOS reports a bad buddy text in the high word and the position in the low word.
        EXPECT_EQ(HIWORD(got) != 0, c.error) << std::string(c.text, c.text + 3).c_str();
        EXPECT_EQ(LOWORD(got), c.pos);
    }
}

TEST_F(ControlChainTest, RadioGroupsCheckOneAndArrowsWalkTheGroup) {
    // WS_GROUP starts a group that lasts until the next control with that style: 10 to 12, then 20
    // alone, then 21 alone.
    HWND dialog = Open(
        {{WC_BUTTONW, 10, u"One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 50, 10},
         {WC_BUTTONW, 11, u"Two", BS_AUTORADIOBUTTON, 10, 22, 50, 10},
         {WC_BUTTONW, 12, u"Three", BS_AUTORADIOBUTTON, 10, 34, 50, 10},
         {WC_BUTTONW, 20, u"Box", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 10, 50, 50, 10},
         {WC_BUTTONW, 21, u"Other", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 62, 50, 10}});
    CheckRadioButton(dialog, 10, 12, 10);
    // Sets the mark directly, so that there is something in the other group for the click on 11 to
    // leave alone.
    SendDlgItemMessageW(dialog, 21, BM_SETCHECK, BST_CHECKED, 0);
    ASSERT_TRUE(Click(11));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), BST_CHECKED);  // another group is left alone
    EXPECT_EQ(rec_.commands.Count(11, BN_CLICKED), 1);
    ASSERT_TRUE(Key("Down"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 12));
    // An arrow key does more than move the focus: it checks the button it lands on and clears the
    // one it left.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_UNCHECKED);
    ASSERT_TRUE(Key("Down"));  // the group wraps around
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    ASSERT_TRUE(Key("Tab"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 20));
    ASSERT_TRUE(Key("Shift+Tab"));  // back into the group at its checked button
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Key("Space"));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_CHECKED);
    EXPECT_EQ(rec_.commands.Count(20, BN_CLICKED), 1);
}

TEST_F(ControlChainTest, TabSkipsDisabledAndHiddenControlsWhichTakeNoInput) {
    // Only 1 and 4 remain as stops for Tab: 2 and 3 are disabled, 5 has no WS_TABSTOP. Tab
    // therefore goes from 1 to 4 and wraps back to 1.
    HWND dialog = Open({{WC_EDITW, 1, u"a", WS_TABSTOP, 10, 10, 40, 12},
                        {WC_EDITW, 2, u"b", WS_TABSTOP | WS_DISABLED, 10, 26, 40, 12},
                        {WC_BUTTONW, 3, u"Push", WS_TABSTOP | WS_DISABLED, 10, 42, 40, 14},
                        {WC_EDITW, 4, u"c", WS_TABSTOP, 10, 60, 40, 12},
                        {WC_EDITW, 5, u"d", 0, 10, 76, 40, 12}});
    ShowWindow(GetDlgItem(dialog, 5), SW_HIDE);
    SetFocus(GetDlgItem(dialog, 1));
    ASSERT_TRUE(Key("Tab"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 4));
    ASSERT_TRUE(Key("Tab"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
    // The click itself counts as delivered, but on a disabled control it moves no focus and sends
    // no BN_CLICKED.
    ASSERT_TRUE(Click(2));
    ASSERT_TRUE(Click(3));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
    EXPECT_EQ(rec_.commands.Count(3, BN_CLICKED), 0);
    // Typing replaces the selection Tab made; each character is one change.
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(Type(u"xy"));
    WCHAR text[16] = {};
    GetDlgItemTextW(dialog, 4, text, 16);
    EXPECT_EQ(std::u16string(text), u"xy");
    EXPECT_EQ(rec_.commands.Count(4, EN_CHANGE), 2);
    // A disabled control can still be set by the program; the person cannot reach it.
    EnableWindow(GetDlgItem(dialog, 4), FALSE);
    // EnableWindow clears the focus and does not hand it to the next control, so the "z" typed
    // next has nowhere to go.
    EXPECT_EQ(GetFocus(), nullptr);
    ASSERT_TRUE(Type(u"z"));
    GetDlgItemTextW(dialog, 4, text, 16);
    EXPECT_EQ(std::u16string(text), u"xy");
    // The index counts from zero in the order of the items, so 3 is the control with id 4.
    EXPECT_FALSE(Topmost().controls[3].enabled);
}

TEST_F(ControlChainTest, EditLimitsReadOnlyAndSelection) {
    HWND dialog = Open({{WC_EDITW, 1, u"", WS_TABSTOP, 10, 10, 40, 12}});
    // With a limit of 3, typing "12345" stops after "123".
    SendDlgItemMessageW(dialog, 1, EM_LIMITTEXT, 3, 0);
    ASSERT_TRUE(Focus(1));
    ASSERT_TRUE(Type(u"12345"));
    WCHAR text[16] = {};
    GetDlgItemTextW(dialog, 1, text, 16);
    EXPECT_EQ(std::u16string(text), u"123");
    // Selects the "2" alone. The edit is full, but the typed "9" replaces the selection, so the
    // length stays 3 and the text becomes "193".
    SendDlgItemMessageW(dialog, 1, EM_SETSEL, 1, 2);
    ASSERT_TRUE(Type(u"9"));
    GetDlgItemTextW(dialog, 1, text, 16);
    EXPECT_EQ(std::u16string(text), u"193");
    SendDlgItemMessageW(dialog, 1, EM_SETREADONLY, TRUE, 0);
    // Backspace would shorten the text if the read-only state did not hold it back.
    ASSERT_TRUE(Type(u"\b"));
    GetDlgItemTextW(dialog, 1, text, 16);
    EXPECT_EQ(std::u16string(text), u"193");
}

TEST_F(ControlChainTest, MnemonicsFocusAfterALabelAndClickButtons) {
    // A label takes no focus, so its mnemonic goes to the control after it. The edit must
    // therefore follow the label directly.
    HWND dialog = Open({{WC_STATICW, 0xFFFF, u"&Name:", SS_LEFT, 10, 10, 30, 10},
                        {WC_EDITW, 1, u"", WS_TABSTOP, 45, 10, 40, 12},
                        {WC_BUTTONW, 2, u"&Go", WS_TABSTOP, 10, 30, 40, 14},
                        {WC_BUTTONW, 3, u"&Check", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 50, 40, 10}});
    ASSERT_TRUE(Key("Alt+N"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
    ASSERT_TRUE(Key("Alt+G"));
    EXPECT_EQ(rec_.commands.Count(2, BN_CLICKED), 1);
    // Away from an edit a plain letter is a mnemonic too.
    ASSERT_TRUE(Type(u"c"));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 3), BST_CHECKED);
    // In an edit the letter is text.
    ASSERT_TRUE(Focus(1));
    ASSERT_TRUE(Type(u"g"));
    // Still the one click from Alt+G, so the typed "g" did not press the button.
    EXPECT_EQ(rec_.commands.Count(2, BN_CLICKED), 1);
    std::string error;
    EXPECT_FALSE(Key("Ctrl+Q", &error));
    EXPECT_NE(error.find("unknown key"), std::string::npos);
}

TEST_F(ControlChainTest, ComboTellsOnlyAPersonsChoice) {
    HWND dialog = Open({{WC_COMBOBOXW, 7, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 60, 60}});
    for (const char16_t* t : {u"M", u"L", u"W"})
        SendDlgItemMessageW(dialog, 7, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // Inserting at 1 turns M, L, W into M, X, L, W. Index 2 is now L, and W has moved to 3.
    SendDlgItemMessageW(dialog, 7, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"X"));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 7, CB_SETCURSEL, 2, 0), 2);
    // A selection made by the program sends no CBN_SELCHANGE; only the choices made by input
    // further down are counted.
    EXPECT_EQ(rec_.commands.Count(7, CBN_SELCHANGE), 0);
    // Index 9 is past the four items. The call fails and also clears the selection, as the next
    // line shows.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 7, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 7, CB_GETCURSEL, 0, 0), CB_ERR);
    ASSERT_TRUE(SelectItem(7, u"W"));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 7, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(rec_.commands.Count(7, CBN_SELCHANGE), 1);
    ASSERT_TRUE(Key("Up"));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 7, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(rec_.commands.Count(7, CBN_SELCHANGE), 2);
    auto state = ControlOf(Topmost(), 7);
    EXPECT_EQ(state.items, (std::vector<std::u16string>{u"M", u"X", u"L", u"W"}));
    EXPECT_EQ(state.text, u"L");
    std::string error;
    // The items run from 0 to 3, so 4 is the first index that must be refused.
    EXPECT_FALSE(SelectItem(7, 4, &error));
}

TEST_F(ControlChainTest, TrackBarTellsEveryMoveBySliderKeysAndDrag) {
    struct Scrolls {
        std::vector<int> codes;
    } scrolls;
    // Static, because a lambda used as a dialog procedure cannot capture the local scrolls. It has
    // to be set before the dialog is created.
    static Scrolls* current = nullptr;
    current = &scrolls;
    bytes_ = Dialog({{TRACKBAR_CLASSW, 30, u"", TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 120, 20}});
    // Open is not used here, since its RecordingProc does not record WM_HSCROLL.
    HWND dialog = CreateDialogIndirectParamW(
        nullptr, AsTemplate(bytes_), nullptr,
        [](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_HSCROLL) current->codes.push_back(LOWORD(w));
            return m == WM_INITDIALOG;
        },
        0);
    ShowWindow(dialog, SW_SHOW);
    // Here the low word is the minimum and the high word the maximum, the reverse of UDM_SETRANGE.
    SendDlgItemMessageW(dialog, 30, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-5), 5));
    // 9 lies above the range and is cut to 5. Being set by the program, it sends no WM_HSCROLL.
    SendDlgItemMessageW(dialog, 30, TBM_SETPOS, TRUE, 9);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 30, TBM_GETPOS, 0, 0), 5);
    EXPECT_TRUE(scrolls.codes.empty());
    ASSERT_TRUE(Slide(30, -2));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 30, TBM_GETPOS, 0, 0), -2);
    // The full sequence of one drag: the thumb moves, is let go, and the tracking ends.
    EXPECT_EQ(scrolls.codes, (std::vector<int>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
    ASSERT_TRUE(Key("Left"));
    // Left is one step down, from -2 to -3; Home then jumps to the minimum, -5.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 30, TBM_GETPOS, 0, 0), -3);
    ASSERT_TRUE(Key("Home"));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 30, TBM_GETPOS, 0, 0), -5);
    auto state = ControlOf(Topmost(), 30);
    EXPECT_EQ(state.rangeMin, -5);
    EXPECT_EQ(state.rangeMax, 5);
    EXPECT_EQ(state.pos, -5);
}

}  // namespace
}  // namespace luma::windows::testing
