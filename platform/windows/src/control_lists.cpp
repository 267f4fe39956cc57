// Drop-down list combo boxes and list boxes: a list of texts and a selection.
#include <algorithm>

#include "controls_internal.h"
#include "paint_support.h"
#include "platform/controls.h"
#include "platform/gdi.h"

namespace luma::windows {
namespace {

// Holds the items and the selection of both combo boxes and list boxes, which share ListData and
// most of their code. Each window procedure first offers a message to ListMessage with its own
// table of message numbers, and handles it itself only when that returns false. Changes made by
// messages are silent, while choices made by the user go through UserChoose, which notifies the
// parent. All of this relies on current being -1 or a valid index, so code that adds or removes
// items must adjust it in the same step.
constexpr std::size_t kMostItems = 32767;

struct Item {
    std::u16string text;
    LPARAM data = 0;
};

struct ListData : ControlData {
    std::vector<Item> items;
    // Index of the selected item, or -1 for none.
    int current = -1;
};

ListData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<ListData>();
    return static_cast<ListData&>(*w.data);
}

// Lowers A to Z only, so letters outside ASCII stay case-sensitive in sorting and searching.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Orders by code unit after folding, not by the rules of a language: "Zoo" comes before "äpfel",
// because z is 0x7A and ä is 0xE4.
bool LessFolded(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

bool EqualFolded(std::u16string_view a, std::u16string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

bool Sorted(const Window& w) {
    // The two classes use different style bits for sorting, so the class decides which one to
    // test.
    return w.className == WC_COMBOBOXW ? (w.style & CBS_SORT) != 0 : (w.style & LBS_SORT) != 0;
}

// The list messages shared by both classes, with their own numbers.
struct Codes {
    // The tables below fill these by position. All of them are UINT, so a swapped pair would
    // compile and send messages to the wrong branch.
    UINT add, insert, remove, reset, setCur, getCur, getText, getTextLen, getCount, findExact,
        getData, setData;
    LRESULT err;
};
constexpr Codes kCombo{CB_ADDSTRING, CB_INSERTSTRING,    CB_DELETESTRING, CB_RESETCONTENT,
                       CB_SETCURSEL, CB_GETCURSEL,       CB_GETLBTEXT,    CB_GETLBTEXTLEN,
                       CB_GETCOUNT,  CB_FINDSTRINGEXACT, CB_GETITEMDATA,  CB_SETITEMDATA,
                       CB_ERR};
constexpr Codes kList{LB_ADDSTRING,
                      LB_INSERTSTRING,
                      LB_DELETESTRING,
                      LB_RESETCONTENT,
                      LB_SETCURSEL,
                      LB_GETCURSEL,
                      LB_GETTEXT,
                      LB_GETTEXTLEN,
                      LB_GETCOUNT,
                      0x01A2 /* LB_FINDSTRINGEXACT */,
                      0x0199 /* LB_GETITEMDATA */,
                      0x019A /* LB_SETITEMDATA */,
                      LB_ERR};

// Returns true when the message was one of c's, with the answer in *result. The returns use the
// comma operator: they store the answer, then yield true. On false, *result is untouched and the
// caller goes on with its own cases.
bool ListMessage(Window& w, const Codes& c, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT* result) {
    ListData& d = Data(w);
    int count = static_cast<int>(d.items.size());
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto text = [lParam]() {
        return lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
    };
    if (message == c.add || message == c.insert) {
        if (d.items.size() >= kMostItems) return *result = c.err - 1, true;  // ..._ERRSPACE
        std::size_t at = d.items.size();
        if (message == c.insert) {
            // An insert may go at most one past the last item, and a negative index appends. The
            // sort style is ignored, so the caller is responsible for the order.
            if (index > count) return *result = c.err, true;
            if (index >= 0) at = static_cast<std::size_t>(index);
        } else if (Sorted(w)) {
            auto t = text();
            // Finds the first item greater than the text, so equal texts keep their order of
            // arrival: adding "pear" to "apple", "Pear" gives index 2. The binary search needs the
            // items to be in folded order already.
            at = static_cast<std::size_t>(
                std::upper_bound(
                    d.items.begin(), d.items.end(), t,
                    [](const std::u16string& v, const Item& i) { return LessFolded(v, i.text); }) -
                d.items.begin());
        }
        d.items.insert(d.items.begin() + static_cast<std::ptrdiff_t>(at), Item{text(), 0});
        // Keeps the same item selected when one goes in at or before it: with current 2, an insert
        // at 2 makes it 3. A current of -1 is left alone, as at is not negative.
        if (d.current >= static_cast<int>(at)) ++d.current;
        Invalidate(w);
        return *result = static_cast<LRESULT>(at), true;
    }
    if (message == c.remove) {
        if (index < 0 || index >= count) return *result = c.err, true;
        d.items.erase(d.items.begin() + index);
        // Removing the selected item leaves no selection; removing an earlier one shifts the
        // index, so with current 3 and item 1 removed it becomes 2.
        if (d.current == index)
            d.current = -1;
        else if (d.current > index)
            --d.current;
        Invalidate(w);
        // count was taken before the erase, so this is the number of items left.
        return *result = count - 1, true;
    }
    if (message == c.reset) {
        d.items.clear();
        d.current = -1;
        Invalidate(w);
        return *result = 0, true;
    }
    if (message == c.setCur) {
        // Passing -1 is the usual way to clear the selection, and it too answers with the error
        // value.
        if (index < 0 || index >= count) {
            d.current = -1;
            Invalidate(w);
            return *result = c.err, true;
        }
        d.current = index;
        Invalidate(w);
        return *result = index, true;
    }
    if (message == c.getCur) return *result = d.current < 0 ? c.err : d.current, true;
    if (message == c.getCount) return *result = count, true;
    if (message == c.getText || message == c.getTextLen) {
        if (index < 0 || index >= count) return *result = c.err, true;
        const auto& t = d.items[static_cast<std::size_t>(index)].text;
        // The caller's buffer must hold the text and a terminator; the returned length leaves the
        // terminator out. Without a buffer just the length comes back.
        if (message == c.getText && lParam) {
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            std::copy(t.begin(), t.end(), out);
            out[t.size()] = 0;
        }
        return *result = static_cast<LRESULT>(t.size()), true;
    }
    if (message == c.findExact) {
        auto t = text();
        for (int k = 0; k < count; ++k) {
            // Starts after index and wraps, reaching index itself last: with 4 items and index 2
            // the order is 3, 0, 1, 2. An empty list skips the loop, so there is no division by
            // zero.
            int i = (index + 1 + k) % count;
            // A negative index searches from the first item.
            if (index < 0) i = k;
            if (EqualFolded(d.items[static_cast<std::size_t>(i)].text, t)) return *result = i, true;
        }
        return *result = c.err, true;
    }
    if (message == c.getData || message == c.setData) {
        if (index < 0 || index >= count) return *result = c.err, true;
        if (message == c.setData) {
            d.items[static_cast<std::size_t>(index)].data = lParam;
            return *result = TRUE, true;
        }
        return *result = d.items[static_cast<std::size_t>(index)].data, true;
    }
    return false;
}

// The path for choices by the user. An index out of range, or the item already selected, changes
// nothing and sends nothing. The notification comes last because the parent may destroy the window
// in it.
void UserChoose(Window& w, int index, WORD changeCode) {
    ListData& d = Data(w);
    if (index < 0 || index >= static_cast<int>(d.items.size()) || index == d.current) return;
    d.current = index;
    Invalidate(w);
    NotifyParent(w, changeCode);
}

// Works out a target row and leaves the rest to UserChoose, so a key pressed at either end of the
// list sends no notification. List boxes use it too.
void ComboKey(Window& w, int vk) {
    ListData& d = Data(w);
    int last = static_cast<int>(d.items.size()) - 1;
    if (last < 0) return;
    int next = d.current;
    switch (vk) {
        case VK_UP:
        case VK_LEFT:
            next = std::max(0, d.current - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            next = d.current < 0 ? 0 : std::min(last, d.current + 1);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = last;
            break;
        case VK_PRIOR:
            next = std::max(0, d.current - 8);
            break;
        case VK_NEXT:
            // With nothing selected, paging counts from the first item. With last = 20 and current
            // = 15, 23 is cut to 20.
            next = std::min(last, std::max(0, d.current) + 8);
            break;
        default:
            return;
    }
    UserChoose(w, next, w.className == WC_COMBOBOXW ? CBN_SELCHANGE : LBN_SELCHANGE);
}

void ComboChar(Window& w, char16_t ch) {
    ListData& d = Data(w);
    int count = static_cast<int>(d.items.size());
    for (int k = 1; k <= count; ++k) {
        // Looks from the item after the current one and wraps, so repeating a letter steps through
        // its matches. With Apple, Avocado, Banana and current 0, "a" picks 1, and the next "a"
        // passes 2 and returns to 0. Adding count keeps the sum from being negative when nothing
        // is selected.
        int i = (std::max(d.current, -1) + k + count) % count;
        const auto& t = d.items[static_cast<std::size_t>(i)].text;
        if (!t.empty() && Fold(t[0]) == Fold(ch)) {
            UserChoose(w, i, w.className == WC_COMBOBOXW ? CBN_SELCHANGE : LBN_SELCHANGE);
            return;
        }
    }
}

// Used for both painting and hit testing, which must agree or clicks would pick the wrong row.
constexpr int kRowHeight = 16;

void PaintList(Window& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w.handle, &ps);
    if (dc) {
        RECT c = ClientRect(w);
        gdi::ControlLook frame{};
        frame.kind = gdi::ControlKind::Edit;
        frame.rect = c;
        frame.enabled = IsEnabledChain(w);
        frame.fontFace = DialogFontFace(w, &frame.fontPointSize);
        gdi::PaintControl(dc, frame);
        HFONT font = gdi::CreateDialogFont(frame.fontFace, frame.fontPointSize);
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        // Lets the highlight filled below show behind the text.
        SetBkMode(dc, TRANSPARENT);
        ListData& d = Data(w);
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            // Rows start 2 below the top edge: row 0 covers 2 to 18, row 3 covers 50 to 66.
            RECT row{2, 2 + static_cast<LONG>(i) * kRowHeight, c.right - 2,
                     2 + static_cast<LONG>(i + 1) * kRowHeight};
            // There is no scrolling; rows that would start below the client area are not drawn.
            if (row.top >= c.bottom) break;
            bool selected = static_cast<int>(i) == d.current;
            if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(
                dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT
                                         : (frame.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
            const auto& t = d.items[i].text;
            TextOutW(dc, row.left + 2, row.top + 1, t.c_str(), static_cast<int>(t.size()));
        }
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a device context.
        if (old) SelectObject(dc, old);
        if (font) DeleteObject(font);
    }
    EndPaint(w.handle, &ps);
}

}  // namespace

// Returns copies of the texts, so later changes to the list do not affect them. selection must not
// be null; it receives -1 for another class or a window without list data.
std::vector<std::u16string> ListItems(const Window& w, int* selection) {
    std::vector<std::u16string> out;
    *selection = -1;
    if ((w.className != WC_COMBOBOXW && w.className != WC_LISTBOXW) || !w.data) return out;
    const auto& d = static_cast<const ListData&>(*w.data);
    for (const auto& i : d.items) out.push_back(i.text);
    *selection = d.current;
    return out;
}

void ComboUserSelect(Window& w, int index) {
    HWND handle = w.handle;
    NotifyParent(w, CBN_DROPDOWN);
    // The parent may refill the list on CBN_DROPDOWN, so the index is checked by UserChoose only
    // after that. The two later notifications go out even when the choice changed nothing.
    if (Window* again = W(handle)) UserChoose(*again, index, CBN_SELCHANGE);
    if (Window* again = W(handle)) NotifyParent(*again, CBN_SELENDOK);
    if (Window* again = W(handle)) NotifyParent(*again, CBN_CLOSEUP);
}

void ListUserSelect(Window& w, int index) { UserChoose(w, index, LBN_SELCHANGE); }

LRESULT ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    LRESULT result = 0;
    if (ListMessage(*w, kCombo, message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_CREATE:
            Data(*w);
            return 0;
        case WM_SETTEXT:
            return CB_ERR;  // a drop-down list shows its selection only
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            ListData& d = Data(*w);
            std::u16string t = d.current >= 0 ? d.items[static_cast<std::size_t>(d.current)].text
                                              : std::u16string();
            if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            // A size of 0 has to stop here, since wParam - 1 would wrap to a huge count.
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator: with 4 and "Letter", "Let" is copied and 3 is
            // returned.
            std::size_t n = std::min<std::size_t>(t.size(), wParam - 1);
            std::copy_n(t.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case CB_SHOWDROPDOWN:
            return TRUE;
        case CB_GETDROPPEDSTATE:
            // No open state is kept; ComboUserSelect goes through opening, choosing and closing in
            // one call.
            return FALSE;
        case WM_KEYDOWN:
            ComboKey(*w, static_cast<int>(wParam));
            return 0;
        case WM_CHAR:
            ComboChar(*w, static_cast<char16_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate(*w);
            NotifyParent(*w, message == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT: {
            ListData& d = Data(*w);
            gdi::ControlLook look{};
            look.kind = gdi::ControlKind::ComboList;
            look.rect = ClientRect(*w);
            if (d.current >= 0) look.text = d.items[static_cast<std::size_t>(d.current)].text;
            look.enabled = IsEnabledChain(*w);
            look.focused = Model::Get().focus == window;
            look.style = w->style;
            look.fontFace = DialogFontFace(*w, &look.fontPointSize);
            PaintLook(window, look);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    LRESULT result = 0;
    if (ListMessage(*w, kList, message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_CREATE:
            Data(*w);
            return 0;
        case WM_KEYDOWN:
            ComboKey(*w, static_cast<int>(wParam));
            return 0;
        case WM_CHAR:
            ComboChar(*w, static_cast<char16_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(window);
            if ((w = W(window)) == nullptr) return 0;
            // The inverse of the row layout in PaintList: y = 35 gives 33 / 16 = 2, the third row.
            // Division rounds toward zero, so the 2 pixels above the first row count as row 0.
            // UserChoose ignores a row past the last item.
            int row = (GET_Y_LPARAM(lParam) - 2) / kRowHeight;
            if (row >= 0) UserChoose(*w, row, LBN_SELCHANGE);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            NotifyParent(*w, LBN_DBLCLK);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT:
            PaintList(*w);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace luma::windows
