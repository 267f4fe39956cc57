// The property-sheet frame and the common sheet UI around a driver's entry.
#include "platform/property_sheet.h"

#include <string>

#include "platform/common_ui.h"
#include "window_test_support.h"

namespace luma::windows::testing {
namespace {

// Plays a driver's entry function against CommonPropertySheetUIW and checks what the sheet asks of
// the entry and of its pages. SheetEntry adds the pages on INIT and keeps the callback and sheet
// handle it is given; PageProc logs the notices and uses that callback to report a successful
// apply. Both reach their data through the file-level pointers driver and pageLog, which
// SheetTest::Run sets before the sheet opens. The steps then work the sheet from inside its loop.
struct PageLog {
    std::vector<std::pair<int, int>>
        notices;  // page, code offset from PSN_FIRST (0 setactive, 1 kill, 2 apply, 3 reset)
    // The answer to PSN_KILLACTIVE, where true keeps the page current. It is read at each notice,
    // so a step can change it while the sheet is open.
    bool refuseLeaving = false;
    LONG_PTR applyAnswer = PSNRET_NOERROR;
};
PageLog* pageLog = nullptr;

struct Driver {
    std::vector<WORD> reasons;
    std::vector<LPARAM> setResults;
    // What the callback returned for each added page, by page index. PageProc names its page with
    // it when it reports a result.
    std::vector<LONG_PTR> pageHandles;
    // Holds the bytes the pages point to, so they last as long as the driver. When the outer
    // vector grows, the inner ones are moved and their buffers stay where they are.
    std::vector<std::vector<BYTE>> templates;
    PFNCOMPROPSHEET callback = nullptr;
    HANDLE sheet = nullptr;
    int pages = 2;
};
Driver* driver = nullptr;

INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* description = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        // Later messages do not carry the page description, so its number is kept with the window.
        SetWindowLongPtrW(page, DWLP_USER, description->lParam);
        return TRUE;
    }
    int index = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
    if (message == WM_COMMAND) {
        // A command from the page's control counts as a change. The parent is the sheet, which
        // then enables Apply.
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The codes count down from PSN_FIRST, so the difference is a small positive number: 2 for
    // PSN_APPLY.
    int code = static_cast<int>(PSN_FIRST - header->code);
    pageLog->notices.emplace_back(index, code);
    LONG_PTR result = 0;
    if (header->code == PSN_KILLACTIVE) result = pageLog->refuseLeaving ? TRUE : FALSE;
    if (header->code == PSN_APPLY) {
        result = pageLog->applyAnswer;
        // A page that refuses to apply reports nothing, so the entry gets no SET_RESULT call on
        // its behalf.
        if (result == PSNRET_NOERROR)
            driver->callback(driver->sheet, CPSFUNC_SET_RESULT,
                             driver->pageHandles[static_cast<std::size_t>(index)], CPSUI_OK);
    }
    // The return value of a dialog procedure says that the notice was handled; the answer itself
    // has to be left in DWLP_MSGRESULT.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    return TRUE;
}

LONG SheetEntry(PPROPSHEETUI_INFO info, LPARAM lParam) {
    driver->reasons.push_back(info->Reason);
    // Stored on every call, the first being INIT, so PageProc has both before any page can be
    // applied.
    driver->callback = info->pfnComPropSheet;
    driver->sheet = info->hComPropSheet;
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        // On INIT the parameter is the caller's own value, the 1234 passed by SheetTest::Run.
        EXPECT_EQ(info->lParamInit, lParam);
        for (int i = 0; i < driver->pages; ++i) {
            DialogTemplateData t;
            t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
            static const char16_t* const kTitles[] = {u"Paper", u"Options", u"Color"};
            // Indexes above 2 reuse the last title, which keeps the lookup inside the table.
            t.title = kTitles[std::min(i, 2)];
            t.face = u"MS Shell Dlg";
            t.cx = 150;
            t.cy = 80;
            TemplateItem edit;
            edit.className = WC_BUTTONW;
            // The id tells the page: 1001 is the control on page 1.
            edit.id = static_cast<WORD>(1000 + i);
            edit.title = u"&Change";
            edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            edit.x = 10;
            edit.y = 10;
            edit.cx = 50;
            edit.cy = 14;
            t.items.push_back(edit);
            driver->templates.push_back(BuildDialogTemplate(t));
            PROPSHEETPAGEW page{};
            page.dwSize = sizeof page;
            page.dwFlags = PSP_DLGINDIRECT;
            page.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(driver->templates.back().data());
            page.pfnDlgProc = PageProc;
            // The page number, which PageProc picks up in WM_INITDIALOG.
            page.lParam = i;
            HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
            LONG_PTR added = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                   reinterpret_cast<LPARAM>(handle), 0);
            EXPECT_NE(added, 0);
            driver->pageHandles.push_back(added);
        }
        info->Result = 0;
        // Set once here and expected back unchanged on the later calls, as checked below.
        info->UserData = 77;
    }
    if (info->Reason == PROPSHEETUI_REASON_SET_RESULT) {
        auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
        driver->setResults.push_back(reinterpret_cast<LPARAM>(result->hSetResult));
        // Passes the page's result on as that of the sheet: CPSUI_OK from an applied page becomes
        // what the caller gets.
        info->Result = static_cast<ULONG_PTR>(result->Result);
    }
    if (info->Reason != PROPSHEETUI_REASON_INIT) {
        EXPECT_EQ(info->UserData, 77u);
    }
    return 1;
}

class SheetTest : public WindowTest {
  protected:
    // Blocks until the sheet closes. The page count and the answers in log_ must be set before
    // this call, since INIT adds the pages and the first steps run inside it.
    LONG Run(std::vector<std::function<void()>> steps, DWORD* result) {
        driver = &driver_;
        pageLog = &log_;
        SetInputSource(std::make_shared<Steps>(std::move(steps)));
        return CommonPropertySheetUIW(nullptr, SheetEntry, 1234, result);
    }
    Driver driver_;
    PageLog log_;
};

// Offsets from PSN_FIRST, as PageProc logs them.
constexpr int kSetActive = 0, kKillActive = 1, kApply = 2, kReset = 3, kQueryCancel = 9;

TEST_F(SheetTest, AKillActiveRefusalKeepsTheTabAndApplyGoesToInitialisedPages) {
    // A value that differs from the expected result, so a call that leaves it alone fails the
    // test.
    DWORD result = 99;
    LONG shown = Run({[&] {
                          WindowState s = Topmost();
                          ASSERT_EQ(s.kind, WindowKind::PropertySheet);
                          EXPECT_EQ(s.tabs, (std::vector<std::u16string>{u"Paper", u"Options"}));
                          EXPECT_EQ(s.currentTab, 0);
                          EXPECT_FALSE(s.changed);
                          EXPECT_FALSE(ControlOf(s, ID_APPLY_NOW).enabled);
                          log_.refuseLeaving = true;
                          // Succeeds as input even though the page refuses to be left; the outcome
                          // shows in currentTab in the next step.
                          ASSERT_TRUE(ChooseTab(1));
                      },
                      [&] {
                          EXPECT_EQ(Topmost().currentTab, 0);
                          ASSERT_TRUE(Key("Ctrl+Tab"));  // refused the same way
                      },
                      [&] {
                          EXPECT_EQ(Topmost().currentTab, 0);
                          log_.refuseLeaving = false;
                          ASSERT_TRUE(ChooseTab(u"Options"));
                      },
                      [&] {
                          EXPECT_EQ(Topmost().currentTab, 1);
                          ASSERT_TRUE(Click(1001));  // the page announces a change
                      },
                      [&] {
                          WindowState s = Topmost();
                          EXPECT_TRUE(s.changed);
                          EXPECT_TRUE(ControlOf(s, ID_APPLY_NOW).enabled);
                          // Emptied so that the next step sees the notices of Apply alone.
                          log_.notices.clear();
                          ASSERT_TRUE(Click(ID_APPLY_NOW));
                      },
                      [&] {
                          EXPECT_FALSE(Topmost().changed);
                          // The current page is first asked whether it can be left, then both
                          // pages apply in page order. Page 0 is included because it was shown
                          // first.
                          EXPECT_EQ(log_.notices, (std::vector<std::pair<int, int>>{
                                                      {1, kKillActive}, {0, kApply}, {1, kApply}}));
                          log_.notices.clear();
                          ASSERT_TRUE(Click(IDCANCEL));
                      }},
                     &result);
    EXPECT_EQ(shown, CPSUI_OK);  // applied, then cancelled
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    // The current page alone is asked about cancelling; the reset goes to both.
    EXPECT_EQ(log_.notices,
              (std::vector<std::pair<int, int>>{{1, kQueryCancel}, {0, kReset}, {1, kReset}}));
    // Two SET_RESULT calls, one for each page that applied. The later Cancel adds none.
    EXPECT_EQ(driver_.reasons,
              (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                 PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_SET_RESULT,
                                 PROPSHEETUI_REASON_DESTROY}));
    EXPECT_EQ(driver_.setResults,
              (std::vector<LPARAM>{driver_.pageHandles[0], driver_.pageHandles[1]}));
}

TEST_F(SheetTest, OkAppliesOnlyThePagesShownAndCancelAloneIsCancel) {
    DWORD result = 0;
    LONG shown = Run({[&] { ASSERT_TRUE(Key("Enter")); }}, &result);
    EXPECT_EQ(shown, CPSUI_OK);
    // Page 1 was not shown, so it gets no notice, not even the apply.
    EXPECT_EQ(log_.notices,
              (std::vector<std::pair<int, int>>{{0, kSetActive}, {0, kKillActive}, {0, kApply}}));
    ResetForTests();
    // The second run starts from an empty log; otherwise the SET_RESULT of the first would still
    // be counted below.
    driver_ = Driver{};
    log_ = PageLog{};
    shown = Run({[&] { ASSERT_TRUE(Key("Escape")); }}, &result);
    EXPECT_EQ(shown, CPSUI_CANCEL);
    EXPECT_EQ(driver_.reasons.back(), PROPSHEETUI_REASON_DESTROY);
    // No page applied, so none reported a result.
    EXPECT_EQ(
        std::count(driver_.reasons.begin(), driver_.reasons.end(), PROPSHEETUI_REASON_SET_RESULT),
        0);
}

TEST_F(SheetTest, APageThatFailsToApplyKeepsTheSheetOpen) {
    DWORD result = 0;
    log_.applyAnswer = PSNRET_INVALID_NOCHANGEPAGE;
    LONG shown = Run({[&] { ASSERT_TRUE(Click(IDOK)); },
                      [&] {
                          // The first OK was refused by the page. The answer is changed before the
                          // second one, which closes the sheet.
                          EXPECT_EQ(Topmost().kind, WindowKind::PropertySheet);
                          log_.applyAnswer = PSNRET_NOERROR;
                          ASSERT_TRUE(Click(IDOK));
                      }},
                     &result);
    EXPECT_EQ(shown, CPSUI_OK);
}

TEST_F(SheetTest, ThePageLiesOverTheTabsAndIsDrawnAgainWhenTheyAre) {
    DWORD result = 0;
    Run({[&] {
             WindowState s = Topmost();
             HWND tabs = GetDlgItem(s.window, ID_SHEET_TABS);
             ASSERT_NE(tabs, nullptr);
             RECT update{};
             // Everything is painted by the time the step runs, so an update area found later
             // comes from the call below.
             EXPECT_FALSE(GetUpdateRect(s.page, &update, FALSE));
             // The page lies over the tabs, and tabs drawn again by themselves would cover it.
             // Invalidating them therefore has to make the page due for painting too.
             InvalidateRect(tabs, nullptr, TRUE);
             EXPECT_TRUE(GetUpdateRect(s.page, &update, FALSE));
             // A click in the page reaches the page's control, not the tabs beneath.
             RECT box = ControlOf(s, 1000).rect;
             // A click that arrives makes PageProc send PSM_CHANGED, so the changed flag in the
             // next step proves where it went.
             ASSERT_TRUE(Mouse(MouseAction::Down, box.left + 5, (box.top + box.bottom) / 2));
             ASSERT_TRUE(Mouse(MouseAction::Up, box.left + 5, (box.top + box.bottom) / 2));
         },
         [&] { EXPECT_TRUE(Topmost().changed); }},
        &result);
}

TEST_F(SheetTest, TheKeyboardWalksThePagesAndTheTabStripTakesTheFocus) {
    driver_.pages = 3;
    DWORD result = 0;
    auto tab = [] { return Topmost().currentTab; };
    auto focused = [] {
        for (const auto& c : Topmost().controls)
            if (c.focused) return c.id;
        // Zero is none of the ids in the table, so a lost focus fails the comparison.
        return 0;
    };
    // Each key, then the page and the focused control it leaves.
    struct Press {
        const char* key;
        int page, focus;
    };
    // Ctrl with Tab or a page key wraps round: from page 2 Ctrl+PageDown gives page 0. The arrows
    // on the tab strip stop at the ends, so a second Right stays on page 2. A page change moves
    // the focus to the new page's control, unless the strip has it, in which case the strip keeps
    // it.
    const Press presses[] = {
        {"Ctrl+Tab", 1, 1001},
        {"Ctrl+PageDown", 2, 1002},
        {"Ctrl+PageDown", 0, 1000},
        {"Ctrl+Shift+Tab", 2, 1002},
        {"Ctrl+PageUp", 1, 1001},
        {"Shift+Tab", 1, ID_SHEET_TABS},
        {"Right", 2, ID_SHEET_TABS},
        {"Right", 2, ID_SHEET_TABS},
        {"Left", 1, ID_SHEET_TABS},
        {"Home", 0, ID_SHEET_TABS},
        {"End", 2, ID_SHEET_TABS},
        {"Ctrl+Tab", 0, ID_SHEET_TABS},
        {"Tab", 0, 1000},
        {"Tab", 0, IDOK},
        {"Tab", 0, IDCANCEL},
        {"Tab", 0, ID_SHEET_TABS},
    };
    std::vector<std::function<void()>> steps{[&] {
        EXPECT_EQ(focused(), 1000) << "the sheet opens in its page";
        const ControlState strip = ControlOf(Topmost(), ID_SHEET_TABS);
        EXPECT_EQ(strip.role, "tabs");
        EXPECT_EQ(strip.items, (std::vector<std::u16string>{u"Paper", u"Options", u"Color"}));
        EXPECT_EQ(strip.selection, 0);
        EXPECT_TRUE(strip.style & WS_TABSTOP);
        ASSERT_TRUE(Key(presses[0].key));
    }};
    // The step for row i checks what key i did and then presses key i + 1; the opening step
    // pressed key 0. The index is captured by value, because the steps run after this loop has
    // ended.
    for (std::size_t i = 0; i < std::size(presses); ++i)
        steps.push_back([&, i] {
            EXPECT_EQ(tab(), presses[i].page) << "after " << i << ": " << presses[i].key;
            EXPECT_EQ(focused(), presses[i].focus) << "after " << i << ": " << presses[i].key;
            EXPECT_EQ(ControlOf(Topmost(), ID_SHEET_TABS).selection, presses[i].page);
            if (i + 1 < std::size(presses)) {
                ASSERT_TRUE(Key(presses[i + 1].key));
            } else {
                // The last row leaves the strip focused on page 0, where Right would go to page 1
                // if the page agreed.
                log_.refuseLeaving = true;
                ASSERT_TRUE(Key("Right"));
            }
        });
    steps.push_back([&] {
        EXPECT_EQ(tab(), 0) << "a page that refuses to be left keeps the arrows too";
        log_.refuseLeaving = false;
        ASSERT_TRUE(Key("Escape"));
    });
    Run(std::move(steps), &result);
    // Shift is accepted along with Ctrl for Tab but not for the page keys, and a name that stops
    // at the plus is no key.
    for (const char* name : {"Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+PageDown", "Ctrl+PageUp"})
        EXPECT_TRUE(IsKeyName(name)) << name;
    for (const char* name : {"Ctrl+A", "Ctrl+Shift+PageUp", "Ctrl+Enter", "Ctrl+"})
        EXPECT_FALSE(IsKeyName(name)) << name;
}

TEST_F(SheetTest, ASheetWithoutPagesIsAnError) {
    DWORD result = 0;
    driver_.pages = 0;
    EXPECT_EQ(Run({}, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
    // The entry has already been called with INIT, so it still gets its DESTROY call although no
    // sheet was shown.
    EXPECT_EQ(driver_.reasons.back(), PROPSHEETUI_REASON_DESTROY);
}

}  // namespace
}  // namespace luma::windows::testing
