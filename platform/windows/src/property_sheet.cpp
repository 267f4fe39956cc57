// Property sheets: page descriptions, the frame with its tabs and OK, Cancel
// and Apply, and the notifications the pages get.
#include "platform/property_sheet.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "controls_internal.h"
#include "dialog_template.h"
#include "model.h"
#include "paint_support.h"
#include "platform/control_look.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "system_texts.h"

namespace luma::windows {
namespace {

constexpr DWORD kSmallestPage = 72;  // the description without the two header titles
constexpr DWORD kLargestPage = 65536;

// An HPROPSHEETPAGE is a pointer to one of these. Page callbacks and the page dialog receive the
// pointer from page(), so the bytes must not be resized once the record is handed out.
struct PageRecord {
    std::vector<BYTE> bytes;  // the caller's description, copied (at least sizeof(PROPSHEETPAGEW))
    PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

// The window stays null until the page is first activated. The template pointer is kept until
// then, so the memory it points to must live as long.
struct SheetPage {
    PageRecord* record = nullptr;
    HWND window = nullptr;
    std::u16string title;
    int templateId = 0;
    const BYTE* templateData = nullptr;
    std::size_t templateSize = 0;
    bool changed = false;
};

struct Sheet {
    std::vector<SheetPage> pages;
    int current = -1;
    // Set by the first successful Apply and not taken back, so a later Cancel still reports that
    // changes were made.
    bool applied = false;
    RECT pageArea{};
    bool apply = true;
};

// A std::map keeps its elements in place, so a Sheet reference survives another sheet being
// opened; erasing its own entry ends it.
std::map<HWND, Sheet>& Sheets() {
    static std::map<HWND, Sheet> sheets;
    return sheets;
}

// Null also means that the sheet has ended, which is why callers look it up again after messages
// that run page code.
Sheet* SheetOf(HWND frame) {
    auto it = Sheets().find(frame);
    return it == Sheets().end() ? nullptr : &it->second;
}

LRESULT NotifyPage(HWND frame, HWND page, UINT code, LPARAM lParam) {
    // A page without a window answers 0, which the callers read as consent.
    if (!W(page)) return 0;
    PSHNOTIFY notice{};
    notice.hdr.hwndFrom = frame;
    notice.hdr.idFrom = 0;
    notice.hdr.code = code;
    notice.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

const BYTE* PageTemplate(PROPSHEETPAGEW* p, std::size_t* size, int* id) {
    *id = 0;
    if (p->dwFlags & PSP_DLGINDIRECT) {
        *size = 1u << 20;
        return reinterpret_cast<const BYTE*>(p->pResource);
    }
    if (IS_INTRESOURCE(p->pszTemplate))
        *id = static_cast<int>(reinterpret_cast<ULONG_PTR>(p->pszTemplate));
    return FindDialogTemplate(p->hInstance, p->pszTemplate, size);
}

// The title comes from the description when PSP_USETITLE is set, either as text or as a string
// resource, and otherwise from the caption of the page's template.
std::u16string PageTitle(PROPSHEETPAGEW* p, const std::optional<DialogTemplateData>& t) {
    if ((p->dwFlags & PSP_USETITLE) && p->pszTitle) {
        if (!IS_INTRESOURCE(p->pszTitle)) return std::u16string(p->pszTitle);
        WCHAR buffer[256] = {};
        LoadStringW(p->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p->pszTitle)),
                    buffer, 256);
        return buffer;
    }
    return t ? t->title : std::u16string();
}

// Makes the page's window on first use and returns true at once when it exists. After a failure
// the window is null, so the next activation tries again, callback included.
bool CreatePage(HWND frame, Sheet& sheet, SheetPage& page) {
    if (page.window) return true;
    PROPSHEETPAGEW* p = page.record->page();
    // A zero answer to PSPCB_CREATE refuses the page.
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback &&
        !p->pfnCallback(nullptr, PSPCB_CREATE, p))
        return false;
    page.window = CreateDialogFromTemplate(p->hInstance, page.templateData, page.templateSize,
                                           page.templateId, frame, p->pfnDlgProc,
                                           reinterpret_cast<LPARAM>(p), true);
    Window* w = W(page.window);
    if (!w) return false;
    // The page stays hidden until Activate shows it, after PSN_SETACTIVE has let it fill in its
    // controls.
    w->style &= ~WS_VISIBLE;
    // Pages come right after the tabs: over them, and first in the Tab order.
    if (Window* f = W(frame)) {
        // The tabs are the first child, so [tabs, OK, Cancel, page] becomes [tabs, page, OK,
        // Cancel]. The min keeps the insert position valid when the child list is empty.
        std::erase(f->children, page.window);
        f->children.insert(
            f->children.begin() +
                std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(f->children.size())),
            page.window);
    }
    // Moves the page to the corner of the page area and keeps the size its own template gave it.
    MoveWindow(page.window, sheet.pageArea.left, sheet.pageArea.top, w->rect.right - w->rect.left,
               w->rect.bottom - w->rect.top, FALSE);
    return true;
}

void UpdateApply(HWND frame, Sheet& sheet) {
    bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(),
                           [](const SheetPage& p) { return p.changed; });
    // A sheet opened without an Apply button has no such control, and there is then nothing to
    // update.
    if (HWND apply = GetDlgItem(frame, ID_APPLY_NOW)) EnableWindow(apply, any ? TRUE : FALSE);
}

// Does not ask the old page for permission: Apply and SheetChooseTab call KillActive first, and at
// the start there is no old page.
void Activate(HWND frame, Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return;
    SheetPage& page = sheet.pages[static_cast<std::size_t>(index)];
    if (!CreatePage(frame, sheet, page)) return;
    int old = sheet.current;
    NotifyPage(frame, page.window, PSN_SETACTIVE, 0);
    // The notice ran page code. If the sheet ended meanwhile, both references are dangling and
    // must not be touched.
    if (!SheetOf(frame)) return;
    // Changed after PSN_SETACTIVE, so a page asking for the current page during that notice still
    // gets the previous one.
    sheet.current = index;
    // Apply may bring forward the page that is already current, which must not be hidden.
    if (old >= 0 && old != index) {
        HWND oldWindow = sheet.pages[static_cast<std::size_t>(old)].window;
        if (W(oldWindow)) ShowWindow(oldWindow, SW_HIDE);
    }
    ShowWindow(page.window, SW_SHOW);
    HWND tabs = GetDlgItem(frame, ID_SHEET_TABS);
    if (Window* t = W(tabs)) Invalidate(*t);
    // The tab strip keeps the focus while it walks the pages; from anywhere
    // else the focus goes into the new page.
    HWND focus = GetFocus();
    if (focus != tabs && (!focus || !IsChild(page.window, focus))) FocusFirstTabStop(page.window);
}

bool KillActive(HWND frame, Sheet& sheet) {
    // With no page active yet there is nobody to object.
    if (sheet.current < 0) return true;
    HWND page = sheet.pages[static_cast<std::size_t>(sheet.current)].window;
    // The page refuses to be left by answering nonzero, for example when a field does not
    // validate.
    return NotifyPage(frame, page, PSN_KILLACTIVE, 0) == 0;
}

// OK (ok = true) or Apply: true when every page applied.
bool Apply(HWND frame, bool ok) {
    Sheet* sheet = SheetOf(frame);
    if (!sheet || !KillActive(frame, *sheet)) return false;
    for (std::size_t i = 0; i < sheet->pages.size(); ++i) {
        HWND page = sheet->pages[i].window;
        // A page that was not opened has no window and so no edits to apply.
        if (!page) continue;
        LRESULT answer = NotifyPage(frame, page, PSN_APPLY, ok ? TRUE : FALSE);
        // PSN_APPLY runs page code, so the state is fetched again before the answer is acted on.
        if ((sheet = SheetOf(frame)) == nullptr) return false;
        // The first refusal stops the round. If the second of three pages refuses, the first has
        // already applied, the third is not asked, and the changed marks stay. PSNRET_INVALID also
        // brings the refusing page forward.
        if (answer == PSNRET_INVALID) {
            Activate(frame, *sheet, static_cast<int>(i));
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    sheet->applied = true;
    for (auto& p : sheet->pages) p.changed = false;
    UpdateApply(frame, *sheet);
    return true;
}

void Cancel(HWND frame) {
    Sheet* sheet = SheetOf(frame);
    if (!sheet) return;
    // The current page alone may veto; a nonzero answer to PSN_QUERYCANCEL keeps the sheet open.
    // After that, pages with a window are told to drop their edits through PSN_RESET.
    if (sheet->current >= 0 &&
        NotifyPage(frame, sheet->pages[static_cast<std::size_t>(sheet->current)].window,
                   PSN_QUERYCANCEL, 0))
        return;
    for (auto& p : sheet->pages)
        if (p.window) NotifyPage(frame, p.window, PSN_RESET, FALSE);
    // Gives 1 when an earlier Apply went through, since cancelling does not undo it.
    if ((sheet = SheetOf(frame)) != nullptr) EndDialog(frame, sheet->applied ? 1 : 0);
}

int PageIndexOf(Sheet& sheet, HWND page) {
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].window == page) return static_cast<int>(i);
    return -1;
}

INT_PTR FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    Sheet* sheet = SheetOf(frame);
    if (!sheet) return FALSE;
    // A dialog procedure's return value says whether the message was handled, so the actual result
    // goes through DWLP_MSGRESULT.
    auto answer = [frame](LONG_PTR value) {
        SetWindowLongPtrW(frame, DWLP_MSGRESULT, value);
        return TRUE;
    };
    switch (message) {
        case WM_INITDIALOG:
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    // The sheet closes when all pages accept; a refusal leaves it open on the page
                    // that Activate chose.
                    if (Apply(frame, true)) EndDialog(frame, 1);
                    return TRUE;
                case IDCANCEL:
                    Cancel(frame);
                    return TRUE;
                case ID_APPLY_NOW:
                    Apply(frame, false);
                    return TRUE;
                default:
                    return FALSE;
            }
        case PSM_CHANGED:
        case PSM_UNCHANGED: {
            int index = PageIndexOf(*sheet, reinterpret_cast<HWND>(wParam));
            // A window that is not one of the pages gives -1 and marks nothing.
            if (index >= 0)
                sheet->pages[static_cast<std::size_t>(index)].changed = message == PSM_CHANGED;
            UpdateApply(frame, *sheet);
            return answer(0);
        }
        case PSM_SETCURSEL: {
            int index = static_cast<int>(wParam);
            // A page handle in lParam takes precedence over the index in wParam; if it matches no
            // page, the index stands.
            if (lParam)
                for (std::size_t i = 0; i < sheet->pages.size(); ++i)
                    if (reinterpret_cast<LPARAM>(sheet->pages[i].record) == lParam)
                        index = static_cast<int>(i);
            return answer(SheetChooseTab(frame, index) ? TRUE : FALSE);
        }
        case PSM_GETCURRENTPAGEHWND:
            return answer(reinterpret_cast<LONG_PTR>(SheetCurrentPage(frame)));
        case PSM_APPLY:
            return answer(Apply(frame, false) ? TRUE : FALSE);
        case PSM_PRESSBUTTON:
            // Posted rather than sent, so a page that presses OK from its own handler gets to
            // return before the sheet begins to close.
            if (wParam == PSBTN_OK)
                PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            if (wParam == PSBTN_CANCEL)
                PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            if (wParam == PSBTN_APPLYNOW)
                PostMessageW(frame, WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
            return answer(TRUE);
        case PSM_SETTITLEW:
            if (lParam && !IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(lParam)))
                SetWindowTextW(frame, reinterpret_cast<LPCWSTR>(lParam));
            return answer(0);
        case PSM_CANCELTOCLOSE:
            return answer(0);
        default:
            return FALSE;
    }
}

// The tab strip: paints the tabs and chooses one on a click.

gdi::ControlLook TabsLook(Window& w) {
    gdi::ControlLook look{};
    look.kind = gdi::ControlKind::TabStrip;
    look.rect = ClientRect(w);
    bool changed = false;
    look.tabs = SheetTabs(w.parent, &look.currentTab, &changed);
    look.fontFace = DialogFontFace(w, &look.fontPointSize);
    look.focused = Model::Get().focus == w.handle;
    return look;
}

int TabAt(Window& w, POINT p) {
    auto rects = gdi::TabStripItemRects(TabsLook(w));
    // Right and bottom edges are exclusive, so a point on the border of two touching tabs belongs
    // to one of them. A miss gives -1.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top &&
            p.y < rects[i].bottom)
            return static_cast<int>(i);
    return -1;
}

LRESULT TabsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    HWND frame = w->parent;
    switch (message) {
        case WM_LBUTTONDOWN: {
            int index = TabAt(*w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (index >= 0) SheetChooseTab(frame, index);
            return 0;
        }
        case WM_KEYDOWN: {
            // The arrows walk the tabs without wrapping; Home and End go to the ends.
            int current = -1;
            bool changed = false;
            const int count = static_cast<int>(SheetTabs(frame, &current, &changed).size());
            int next = current;
            if (wParam == VK_LEFT || wParam == VK_UP) next = current - 1;
            if (wParam == VK_RIGHT || wParam == VK_DOWN) next = current + 1;
            if (wParam == VK_HOME) next = 0;
            if (wParam == VK_END) next = count - 1;
            // The range check is what prevents wrapping: Left on the first tab gives -1 and Right
            // on the last gives count, and both are dropped. A frame without a sheet has count 0,
            // so no key does anything.
            if (next != current && next >= 0 && next < count) SheetChooseTab(frame, next);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The look includes whether the strip has the focus, so gaining or losing it needs a
            // repaint.
            Invalidate(*w);
            return 0;
        case WM_PAINT:
            PaintLook(window, TabsLook(*w));
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterTabs() {
    // The initializer of a function-local static runs once, so the class is registered for the
    // first sheet and not again.
    static bool done = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = TabsProc;
        c.lpszClassName = WC_TABCONTROLW;
        RegisterClassW(&c);
        return true;
    }();
    (void)done;
}

void ReleasePage(PageRecord* record) {
    if (!record) return;
    PROPSHEETPAGEW* p = record->page();
    // The callback comes before the delete because it receives a pointer into the record.
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_RELEASE, p);
    delete record;
}

}  // namespace

HWND SheetCurrentPage(HWND frame) {
    Sheet* sheet = SheetOf(frame);
    if (!sheet || sheet->current < 0) return nullptr;
    return sheet->pages[static_cast<std::size_t>(sheet->current)].window;
}

// Both outputs are written even when the frame has no sheet: -1 and false with an empty list. The
// changed flag covers the whole sheet, not one tab.
std::vector<std::u16string> SheetTabs(HWND frame, int* current, bool* changed) {
    std::vector<std::u16string> tabs;
    *current = -1;
    *changed = false;
    Sheet* sheet = SheetOf(frame);
    if (!sheet) return tabs;
    for (const auto& p : sheet->pages) {
        tabs.push_back(p.title);
        *changed = *changed || p.changed;
    }
    *current = sheet->current;
    return tabs;
}

bool SheetChooseTab(HWND frame, int index) {
    Sheet* sheet = SheetOf(frame);
    if (!sheet || index < 0 || index >= static_cast<int>(sheet->pages.size())) return false;
    // Choosing the current tab succeeds without sending its page PSN_KILLACTIVE or PSN_SETACTIVE.
    if (index == sheet->current) return true;
    if (!KillActive(frame, *sheet)) return false;
    // PSN_KILLACTIVE ran page code, so the pointer from before the call may be stale.
    if ((sheet = SheetOf(frame)) == nullptr) return false;
    Activate(frame, *sheet, index);
    return true;
}

INT_PTR RunSheet(HWND owner, const std::u16string& caption, std::vector<PageRecord*> records,
                 int startPage, bool withApply);

}  // namespace luma::windows

using namespace luma::windows;

LUMA_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
    // The size is checked before the copy because dwSize decides how many bytes are read from the
    // caller.
    if (!page || page->dwSize < kSmallestPage || page->dwSize > kLargestPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* record = new PageRecord;
    // A short 72-byte description still gets a full, zeroed structure, so its missing fields read
    // as null. With a larger dwSize, the caller's extra data after the structure is copied too.
    record->bytes.assign(std::max<std::size_t>(page->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    std::memcpy(record->bytes.data(), page, page->dwSize);
    PROPSHEETPAGEW* copy = record->page();
    if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback)
        copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
    return reinterpret_cast<HPROPSHEETPAGE>(record);
}

// For pages that were not handed to PropertySheetW; RunSheet releases the ones it is given, and
// releasing them here as well would free them twice.
LUMA_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!page) return FALSE;
    ReleasePage(reinterpret_cast<PageRecord*>(page));
    return TRUE;
}

namespace luma::windows {

// Takes over the records and releases them on each way out. Returns -1 when no sheet could be
// shown, otherwise 1 if changes were applied and 0 if not.
INT_PTR RunSheet(HWND owner, const std::u16string& caption, std::vector<PageRecord*> records,
                 int startPage, bool withApply) {
    RegisterTabs();
    std::vector<SheetPage> pages;
    std::u16string face = u"MS Shell Dlg";
    WORD points = 8;
    // Lower limits for the page size in dialog units; a larger page raises them, so the frame fits
    // the largest one.
    short widest = 212, tallest = 188;
    for (PageRecord* record : records) {
        SheetPage page;
        page.record = record;
        page.templateData = PageTemplate(record->page(), &page.templateSize, &page.templateId);
        auto parsed = page.templateData ? ParseDialogTemplate(page.templateData, page.templateSize)
                                        : std::nullopt;
        // A page whose template is absent or unreadable is left out, and it is released here
        // because it does not reach the list that is cleaned up later.
        if (!parsed) {
            ReleasePage(record);
            continue;
        }
        // The font comes from the first usable page. If that page names none, the defaults stay,
        // whatever later pages say.
        if (pages.empty() && !parsed->face.empty()) {
            face = parsed->face;
            points = parsed->pointSize;
        }
        widest = std::max(widest, parsed->cx);
        tallest = std::max(tallest, parsed->cy);
        page.title = PageTitle(record->page(), parsed);
        pages.push_back(std::move(page));
    }
    if (pages.empty()) return -1;

    // The frame in dialog units of the pages' font: tabs above the pages, buttons below.
    DialogTemplateData frame;
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    frame.title = caption;
    frame.face = face;
    frame.pointSize = points;
    short tabsHeight = 14;
    // With the smallest page of 212 by 188 the frame is 226 wide and 188 + 14 + 4 + 7 + 14 + 7 + 4
    // = 238 high.
    frame.cx = static_cast<short>(widest + 14);
    frame.cy = static_cast<short>(tallest + tabsHeight + 4 + 7 + 14 + 7 + 4);
    TemplateItem tabs;
    tabs.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
    tabs.x = 4;
    tabs.y = 4;
    tabs.cx = static_cast<short>(widest + 6);
    tabs.cy = static_cast<short>(tallest + tabsHeight + 4);
    tabs.id = ID_SHEET_TABS;
    tabs.className = WC_TABCONTROLW;
    frame.items.push_back(tabs);
    auto button = [&](int id, const char16_t* text, int slot, DWORD type) {
        TemplateItem b;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | type;
        b.cx = 50;
        b.cy = 14;
        // Slots count from the right edge. In a frame 226 wide, slot 0 starts at 172, slot 1 at
        // 118 and slot 2 at 64.
        b.x = static_cast<short>(frame.cx - 4 - (50 + 4) * slot - 50);
        b.y = static_cast<short>(frame.cy - 4 - 14);
        b.id = static_cast<WORD>(id);
        b.className = WC_BUTTONW;
        b.title = text;
        frame.items.push_back(b);
    };
    // OK takes the leftmost slot: 2, 1, 0 for OK, Cancel and Apply, or 1, 0 without Apply.
    int slot = withApply ? 2 : 1;
    button(IDOK, SystemButtonText(IDOK), slot--, BS_DEFPUSHBUTTON);
    button(IDCANCEL, SystemButtonText(IDCANCEL), slot--, BS_PUSHBUTTON);
    if (withApply)
        button(ID_APPLY_NOW, SystemButtonText(ID_APPLY_NOW), slot--, BS_PUSHBUTTON | WS_DISABLED);
    auto bytes = BuildDialogTemplate(frame);

    // The frame procedure finds its state once the window exists.
    HWND handle =
        CreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), 0, owner, nullptr, 0, false);
    Window* w = W(handle);
    if (!w) {
        for (auto& p : pages) ReleasePage(p.record);
        return -1;
    }
    w->kind = WindowKind::PropertySheet;
    Sheet& sheet = Sheets()[handle];
    sheet.pages = std::move(pages);
    sheet.apply = withApply;
    // Converts dialog units to pixels: horizontal units are a quarter of the base width, vertical
    // ones an eighth of the base height. Base units of 8 by 16 give 7 * 8 / 4 = 14 and 20 * 16 / 8
    // = 40. Right and bottom stay 0 because CreatePage reads just the corner.
    sheet.pageArea = RECT{MulDiv(4 + 3, w->baseUnits.cx, 4),
                          MulDiv(4 + tabsHeight + 2, w->baseUnits.cy, 8), 0, 0};
    // Attached after the state is stored, since FrameProc ignores messages for a frame it finds no
    // sheet for.
    w->dlgProc = FrameProc;
    // Clamped to the pages that were kept: start page 5 of three becomes index 2, and a negative
    // one becomes 0.
    Activate(handle, sheet, std::clamp(startPage, 0, static_cast<int>(sheet.pages.size()) - 1));
    if (!SheetOf(handle) || SheetOf(handle)->current < 0) {
        // Not even the first page could be made.
        Sheet* s = SheetOf(handle);
        if (s)
            for (auto& p : s->pages) ReleasePage(p.record);
        Sheets().erase(handle);
        DestroyWindow(handle);
        return -1;
    }

    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    // An owner that was already disabled, say by another modal window, is left alone here and is
    // not enabled at the end.
    bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled) EnableWindow(ownerTop, FALSE);
    ShowWindow(handle, SW_SHOW);
    if (HWND page = SheetCurrentPage(handle); page && !IsChild(page, GetFocus()))
        FocusFirstTabStop(page);
    RunModalLoop(handle, [handle] {
        Window* f = W(handle);
        return !f || f->ending;
    });
    INT_PTR result = 0;
    if (Window* f = W(handle)) result = f->endResult;
    if (Sheet* s = SheetOf(handle)) {
        // Once something was applied the result is 1, however the sheet was closed.
        if (s->applied) result = 1;
        std::vector<SheetPage> done = std::move(s->pages);
        // Page windows go before their records, because each page dialog was given a pointer into
        // its record at creation.
        for (auto& p : done)
            if (p.window) DestroyWindow(p.window);
        for (auto& p : done) ReleasePage(p.record);
    }
    Sheets().erase(handle);
    // The owner is enabled before the frame goes, since a disabled window cannot take the
    // activation back.
    if (ownerWasEnabled) EnableWindow(ownerTop, TRUE);
    DestroyWindow(handle);
    GiveFocusBack(ownerTop);
    return result ? 1 : 0;
}

void ForceClose(HWND window) {
    Window* w = W(window);
    if (!w) return;
    if (SheetOf(window)) {
        // Cancelling first gives the pages their PSN_RESET. If the current page vetoes, the sheet
        // is ended anyway; one that is already ending keeps its result.
        Cancel(window);
        if ((w = W(window)) != nullptr && !w->ending) EndDialog(window, 0);
        return;
    }
    if (w->kind == WindowKind::MessageBox) {
        EndDialog(window, static_cast<INT_PTR>(-1));  // the box turns this into its close answer
        return;
    }
    EndDialog(window, IDCANCEL);
}

}  // namespace luma::windows

LUMA_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
    if (!header || header->dwSize < sizeof(PROPSHEETHEADERW) - 8 || header->nPages > 64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::vector<PageRecord*> records;
    for (UINT i = 0; i < header->nPages; ++i) {
        HPROPSHEETPAGE page = nullptr;
        if (header->dwFlags & PSH_PROPSHEETPAGE) {
            const auto* base = reinterpret_cast<const BYTE*>(header->ppsp);
            std::size_t offset = 0;
            // Descriptions in the array may differ in size, so plain indexing would miss: after
            // sizes 72 and 104 the third starts at byte 176.
            for (UINT k = 0; k < i; ++k)
                offset += reinterpret_cast<const PROPSHEETPAGEW*>(base + offset)->dwSize;
            page = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(base + offset));
        } else {
            page = header->phpage ? header->phpage[i] : nullptr;
        }
        // A null page is skipped, and the remaining ones still make a sheet.
        if (page) records.push_back(reinterpret_cast<PageRecord*>(page));
    }
    std::u16string caption;
    if (header->pszCaption && !IS_INTRESOURCE(header->pszCaption)) caption = header->pszCaption;
    if (header->dwFlags & PSH_PROPTITLE) caption += u" Properties";
    int start = (header->dwFlags & PSH_USEPSTARTPAGE) ? 0 : static_cast<int>(header->nStartPage);
    return RunSheet(header->hwndParent, caption, std::move(records), start,
                    !(header->dwFlags & PSH_NOAPPLYNOW));
}
