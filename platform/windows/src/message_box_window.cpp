// Message boxes as windows of the model: shown when the box is asked for on
// the thread that runs the windows while a dialog is open (or input is fed).
#include <algorithm>
#include <thread>

#include "controls_internal.h"
#include "dialog_template.h"
#include "model.h"
#include "paint_support.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/services/message_box_service.h"
#include "system_texts.h"

namespace luma::windows {
namespace {

// Shows a message box as a modal window of the model, or answers it from the armed answers without
// a window. PresentMessageBox returns false, with the answer untouched, when Session refuses or
// the box can't be created. Otherwise it measures the text, builds a template, creates the box,
// and fills in the fields that BoxProc and IconProc read before it shows the box and runs the
// modal loop. BoxProc ends the box with an id, which becomes the answer.
constexpr int kIconId = 0x0014;
constexpr int kTextId = 0xFFFF;
// Characters per line in Lines. It also caps the text width at 64 * 8 + 8 = 520, room for a full
// line of double-width characters.
constexpr std::size_t kWrap = 64;

LRESULT IconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    Window* w = W(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc && w) gdi::PaintMessageBoxIcon(dc, 0, 0, static_cast<UINT>(w->userData));
    // Runs even when nothing was drawn, to close what BeginPaint opened.
    EndPaint(window, &ps);
    return 0;
}

void RegisterIcon() {
    // The initialiser of a local static runs once, so later boxes don't register the class again.
    static bool done = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = IconProc;
        c.lpszClassName = u"LumaBoxIcon";
        RegisterClassW(&c);
        return true;
    }();
    (void)done;
}

INT_PTR BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    Window* w = W(box);
    if (!w) return FALSE;
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam);
    auto buttons = luma::msgbox::ButtonsOf(w->boxStyle);
    // Only ids of buttons the box really has can end it, so Escape does nothing in a box with just
    // Yes and No.
    if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) {
        EndDialog(box, id);
    } else if (id == IDCANCEL && (w->boxStyle & MB_TYPEMASK) == MB_OK) {
        EndDialog(box, IDOK);  // Escape closes a box that offers only OK
    }
    return TRUE;
}

// Breaks at line feeds and after 64 characters, without regard to words: 130 characters give lines
// of 64, 64 and 2. Empty text still gives one line. The result is used only for measuring; the
// static control gets the whole text.
std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t c : text) {
        if (c == u'\r') continue;
        if (c == u'\n' || line.size() >= kWrap) {
            lines.push_back(line);
            line.clear();
            if (c == u'\n') continue;
        }
        line += c;
    }
    lines.push_back(line);
    return lines;
}

// A box becomes a window only on the thread that runs the windows, and only with a window open, an
// input source set or an answer armed.
bool Session() {
    Model& m = Model::Get();
    if (m.uiThread.load() != std::this_thread::get_id()) return false;
    return !m.TopLevels().empty() || m.source || !m.armedBoxAnswers.empty();
}

}  // namespace

bool PresentMessageBox(const luma::msgbox::MessageBoxRecord& record, int* answer) {
    if (!Session()) return false;
    Model& m = Model::Get();
    auto buttons = luma::msgbox::ButtonsOf(record.style);
    if (!m.armedBoxAnswers.empty()) {
        int armed = m.armedBoxAnswers.front();
        m.armedBoxAnswers.pop_front();
        *answer = std::find(buttons.begin(), buttons.end(), armed) != buttons.end()
                      ? armed
                      : luma::msgbox::CloseAnswerOf(record.style);
        return true;
    }
    RegisterIcon();
    UINT icon = record.style & MB_ICONMASK;
    auto lines = Lines(record.text);
    // Width in half cells: CJK characters take two.
    std::size_t longest = 0;
    for (const auto& l : lines) {
        std::size_t cells = 0;
        for (char16_t c : l) cells += c >= 0x2E80 ? 2 : 1;
        longest = std::max(longest, cells);
    }
    // Four units per half cell plus a margin: 20 cells give 88, never under 60.
    short textWidth =
        static_cast<short>(std::clamp<std::size_t>(longest * 4 + 8, 60, kWrap * 8 + 8));
    short textHeight = static_cast<short>(std::min<std::size_t>(lines.size(), 40) * 8 + 2);
    short left = icon ? 38 : 10;
    // Each button takes 54 units, 50 for itself and 4 for the gap.
    short buttonsWidth = static_cast<short>(buttons.size() * 54);
    short width = static_cast<short>(std::max<int>(left + textWidth + 10, buttonsWidth + 20));
    short textTop = 12;
    // The buttons clear both text and icon. One line with an icon gives max(22, 36) + 10 = 46,
    // without one 32.
    short buttonTop = static_cast<short>(std::max<int>(textTop + textHeight, icon ? 36 : 0) + 10);

    DialogTemplateData t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.title = record.caption;
    t.face = JapaneseUi() ? u"MS UI Gothic" : u"MS Shell Dlg";
    t.pointSize = JapaneseUi() ? 9 : 8;
    t.cx = width;
    t.cy = static_cast<short>(buttonTop + 14 + 8);
    if (icon) {
        TemplateItem i;
        i.style = WS_CHILD | WS_VISIBLE;
        i.x = 10;
        i.y = 10;
        i.cx = 21;
        i.cy = 20;
        i.id = kIconId;
        i.className = u"LumaBoxIcon";
        t.items.push_back(i);
    }
    TemplateItem text;
    text.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    text.x = left;
    text.y = textTop;
    text.cx = textWidth;
    text.cy = textHeight;
    text.id = kTextId;
    text.className = WC_STATICW;
    text.title = record.text;
    t.items.push_back(text);
    UINT defIndex = (record.style & MB_DEFMASK) >> 8;
    // A default button beyond the last falls back to the first.
    if (defIndex >= buttons.size()) defIndex = 0;
    // The added 2 shares out the gap counted after the last button. With width 182 and three
    // buttons (162), x starts at 12 and the last button ends at 170, 12 from the edge.
    short x = static_cast<short>((width - buttonsWidth) / 2 + 2);
    for (std::size_t i = 0; i < buttons.size(); ++i, x = static_cast<short>(x + 54)) {
        TemplateItem b;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                  (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
        b.x = x;
        b.y = buttonTop;
        b.cx = 50;
        b.cy = 14;
        b.id = static_cast<WORD>(buttons[i]);
        b.className = WC_BUTTONW;
        b.title = SystemButtonText(buttons[i]);
        t.items.push_back(b);
    }
    auto bytes = BuildDialogTemplate(t);
    HWND owner = record.owner && W(record.owner) ? record.owner : nullptr;
    HWND box =
        CreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), 0, owner, nullptr, 0, false);
    Window* w = W(box);
    if (!w) return false;
    w->kind = WindowKind::MessageBox;
    w->boxText = record.text;
    w->boxStyle = record.style;
    w->defId = buttons[defIndex];
    if (HWND i = GetDlgItem(box, kIconId))
        if (Window* iw = W(i)) iw->userData = static_cast<LONG_PTR>(icon);
    w->dlgProc = BoxProc;
    if (HWND def = GetDlgItem(box, buttons[defIndex])) SetFocus(def);
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    // An owner that was already disabled is left so afterwards.
    bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled) EnableWindow(ownerTop, FALSE);
    ShowWindow(box, SW_SHOW);
    RunModalLoop(box, [box] {
        Window* b = W(box);
        return !b || b->ending;
    });
    // This answer stands if the box was destroyed during the loop.
    int result = luma::msgbox::CloseAnswerOf(record.style);
    if (Window* b = W(box)) result = static_cast<int>(b->endResult);
    if (std::find(buttons.begin(), buttons.end(), result) == buttons.end())
        result = luma::msgbox::CloseAnswerOf(record.style);
    // The owner is enabled before the box goes, so that it can take the focus back.
    if (ownerWasEnabled) EnableWindow(ownerTop, TRUE);
    DestroyWindow(box);
    GiveFocusBack(ownerTop);
    *answer = result;
    return true;
}

}  // namespace luma::windows
