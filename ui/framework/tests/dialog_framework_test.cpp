// The dialog framework on its own: the procedures, the base operations and
// FirstCheckedButton, on dialogs made from a template built here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/controls.h"
#include "platform/property_sheet.h"
#include "platform/ui_automation.h"
#include "ui/framework/dialog_base.h"

namespace luma::framework {
namespace {

// A modeless dialog with three auto radio buttons 1008..1010.
std::vector<WORD> RadioTemplate() {
    std::vector<WORD> t;
    // Low word first, as the template is read as little-endian memory: WS_POPUP | WS_CAPTION is
    // 0x80C00000 and goes in as 0x0000, 0x80C0.
    auto dword = [&t](DWORD v) {
        t.push_back(static_cast<WORD>(v & 0xFFFF));
        t.push_back(static_cast<WORD>(v >> 16));
    };
    // Each item must start on a DWORD boundary. The header takes 16 words, so the first item needs
    // no padding; an item takes 13, so the second and third get one zero word in front.
    auto align = [&t] {
        if (t.size() % 2) t.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION);  // style
    dword(0);
    // Must equal the number of items the loop below appends.
    t.push_back(3);  // cdit
    for (short v : {short{0}, short{0}, short{100}, short{60}}) t.push_back(static_cast<WORD>(v));
    t.push_back(0);  // menu
    t.push_back(0);  // class
    for (char16_t c : std::u16string(u"Test")) t.push_back(c);
    t.push_back(0);
    for (int i = 0; i < 3; ++i) {
        align();
        // WS_GROUP on the first button alone puts all three in one group, so checking one clears
        // the others.
        dword(WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0));
        dword(0);
        for (short v : {short{5}, static_cast<short>(5 + 12 * i), short{60}, short{10}})
            t.push_back(static_cast<WORD>(v));
        t.push_back(static_cast<WORD>(1008 + i));
        // 0xFFFF says that the class is given as a predefined number in the next word; 0x0080 is
        // the button class.
        t.push_back(0xFFFF);
        t.push_back(0x0080);
        t.push_back(0);  // no title
        t.push_back(0);  // no creation data
    }
    return t;
}

// Counts the calls that reach each override, so a test can tell what a dialog procedure passed on
// and what it kept back.
class Probe : public DialogBase {
  public:
    Probe() : DialogBase(nullptr, 1) {}
    int inits = 0, commands = 0, setActives = 0, exchanges = 0;
    BOOL OnInitDialog() override {
        ++inits;
        return TRUE;
    }
    // The direction is ignored, so the count covers transfers both ways.
    BOOL ExchangeData(BOOL) override {
        ++exchanges;
        return TRUE;
    }
    LRESULT OnSetActive() override {
        ++setActives;
        // Differs from the 5 planted in the result slot and from the 0 expected there, so the test
        // can tell whose value ended up in it.
        return 77;  // not the sheet's business
    }
    void OnOK() override { ++commands; }
};

class DialogFrameworkTest : public ::testing::Test {
  protected:
    void SetUp() override { windows::ResetForTests(); }
    void TearDown() override { windows::ResetForTests(); }
    HWND Create(DLGPROC proc, LPARAM param) {
        // Held by the fixture, not by a local, so the words outlive this call; the next Create
        // replaces them.
        tmpl_ = RadioTemplate();
        return CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl_.data()),
                                          nullptr, proc, param);
    }
    std::vector<WORD> tmpl_;
};

TEST_F(DialogFrameworkTest, AMessageBeforeInitIsAnsweredFalse) {
    Probe probe;
    HWND dialog = Create(ModalDialogProc, reinterpret_cast<LPARAM>(&probe));
    ASSERT_NE(dialog, nullptr);
    // Creation sends WM_INITDIALOG before it returns, so the counts are already final here.
    EXPECT_EQ(probe.inits, 1);
    EXPECT_EQ(probe.exchanges, 1) << "values to controls after OnInitDialog";
    EXPECT_EQ(probe.Window(), dialog);
    // A second window whose slot holds no object yet.
    Probe other;
    HWND empty = Create(ModalDialogProc, 0);  // no object arrives: nothing is stored
    ASSERT_NE(empty, nullptr);
    // The procedures are called directly: with no object in the slot they must answer FALSE
    // instead of dispatching.
    EXPECT_EQ(ModalDialogProc(empty, WM_COMMAND, IDOK, 0), FALSE);
    EXPECT_EQ(PageDialogProc(empty, WM_COMMAND, IDOK, 0), FALSE);
    EXPECT_EQ(other.commands, 0);
    DestroyWindow(empty);
    DestroyWindow(dialog);
}

TEST_F(DialogFrameworkTest, OkWithANotificationCodeIsNotOk) {
    Probe probe;
    HWND dialog = Create(ModalDialogProc, reinterpret_cast<LPARAM>(&probe));
    // The low word is the control id and the high word the notification code; OnOK runs for IDOK
    // with code 0 alone.
    EXPECT_EQ(ModalDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0), FALSE);
    EXPECT_EQ(probe.commands, 0);
    EXPECT_EQ(ModalDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0), TRUE);
    EXPECT_EQ(probe.commands, 1);
    DestroyWindow(dialog);
}

TEST_F(DialogFrameworkTest, SetActiveAlwaysAnswersZero) {
    Probe probe;
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    // A page procedure receives the PROPSHEETPAGEW at creation, so the object travels one level
    // deeper, in the page's own lParam.
    page.lParam = reinterpret_cast<LPARAM>(&probe);
    HWND dialog = Create(PageDialogProc, reinterpret_cast<LPARAM>(&page));
    ASSERT_EQ(probe.Window(), dialog);
    // A value planted beforehand: the 0 read later must have been written by the procedure, not
    // left over from creation.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 5);
    NMHDR header{nullptr, 0, PSN_SETACTIVE};
    EXPECT_EQ(PageDialogProc(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), TRUE);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), 0);
    EXPECT_EQ(probe.setActives, 1);
    // One exchange came from creation and the second from PSN_SETACTIVE.
    EXPECT_EQ(probe.exchanges, 2) << "controls to values before OnSetActive";
    NMHDR other{nullptr, 0, PSN_RESET};
    EXPECT_EQ(PageDialogProc(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other)), FALSE);
    DestroyWindow(dialog);
}

TEST_F(DialogFrameworkTest, FirstCheckedButton) {
    Probe probe;
    HWND dialog = Create(ModalDialogProc, reinterpret_cast<LPARAM>(&probe));
    // 0 means that no button in the range is checked.
    EXPECT_EQ(FirstCheckedButton(dialog, 1008, 1010), 0);
    CheckRadioButton(dialog, 1008, 1010, 1009);
    EXPECT_EQ(FirstCheckedButton(dialog, 1008, 1010), 1009);
    // 1009 is still checked but lies outside 1010..1010; both ends of the range count.
    EXPECT_EQ(FirstCheckedButton(dialog, 1010, 1010), 0);
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace luma::framework
