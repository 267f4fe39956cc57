// The automation API: what the topmost window shows, and input as a person gives it.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "controls_internal.h"
#include "model.h"
#include "paint_support.h"
#include "platform/control_look.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/property_sheet.h"
#include "platform/services/message_box_service.h"

namespace luma::windows {
namespace {

// Yields false so that a failed check can store its reason and leave in one statement. A null
// `error` drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The control's window rectangle in client pixels of its top-level window.
RECT RectInTop(const Window& c) {
    // The control's rect is kept in its parent's client pixels, so the parent's client origin
    // within the top-level window is added. With that origin at (10, 30), a rect of 5, 5, 55, 25
    // becomes 15, 35, 65, 55. A window without a parent gives an empty rect.
    Window* parent = W(c.parent);
    if (!parent) return RECT{0, 0, 0, 0};
    RECT pc = ClientRectInTopClient(*parent);
    return RECT{pc.left + c.rect.left, pc.top + c.rect.top, pc.left + c.rect.right,
                pc.top + c.rect.bottom};
}

std::string Narrow(const std::u16string& s) {
    std::string out;
    // Works per UTF-16 unit, so a character outside ASCII becomes one '?', or two when it is a
    // surrogate pair.
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Takes a snapshot of one control. The text is fetched by sending messages, so the control's
// window procedure runs here and decides what is reported.
ControlState Describe(const Window& c) {
    ControlState s;
    s.window = c.handle;
    s.id = c.id;
    s.className = Narrow(c.className);
    s.role = RoleOf(c);
    s.style = c.style;
    int length = static_cast<int>(SendMessageW(c.handle, WM_GETTEXTLENGTH, 0, 0));
    // One unit more than the reported length, because WM_GETTEXT also writes a terminator. A
    // negative length counts as 0.
    std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    int got = static_cast<int>(
        SendMessageW(c.handle, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // Cuts the buffer to the count really copied, which removes the terminator and any unused
    // tail.
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    s.text = text;
    s.enabled = IsEnabledChain(c);
    s.visible = IsVisibleChain(c);
    s.focused = Model::Get().focus == c.handle;
    // Any state but 0 counts as checked, so a check state of 2 is reported as true as well.
    s.checked = ButtonCheckState(c) != 0;
    if (s.role == "combo" || s.role == "list") s.items = ListItems(c, &s.selection);
    if (s.role == "tabs") {
        bool changed = false;
        // The tabs belong to the sheet, not to the strip, so the strip's parent is asked. The
        // changed flag is dropped here; DescribeTop reports it for the whole window.
        s.items = SheetTabs(c.parent, &s.selection, &changed);
    }
    if (s.role == "edit") EditSelection(c, &s.selStart, &s.selEnd);
    if (s.role == "updown") UpDownRangePos(c, &s.rangeMin, &s.rangeMax, &s.pos);
    if (s.role == "trackbar") TrackBarRangePos(c, &s.rangeMin, &s.rangeMax, &s.pos);
    s.rect = RectInTop(c);
    return s;
}

// Where the tab strip paints each tab, in client pixels of the frame.
std::vector<RECT> SheetTabRects(HWND frame, const std::vector<std::u16string>& tabs, int current) {
    Window* strip = W(GetDlgItem(frame, ID_SHEET_TABS));
    if (!strip) return {};
    // The look is filled from the strip's own rect, font and current tab, because the tab
    // rectangles are computed from these values and not stored anywhere in this code.
    gdi::ControlLook look{};
    look.kind = gdi::ControlKind::TabStrip;
    look.rect = ClientRect(*strip);
    look.tabs = tabs;
    look.currentTab = current;
    look.fontFace = DialogFontFace(*strip, &look.fontPointSize);
    RECT origin = RectInTop(*strip);
    std::vector<RECT> rects = gdi::TabStripItemRects(look);
    // The computed rectangles start at the strip's corner. Adding its origin makes them comparable
    // with the control rects: a tab at left 2 in a strip at left 6 ends up at 8.
    for (RECT& r : rects) {
        r.left += origin.left;
        r.right += origin.left;
        r.top += origin.top;
        r.bottom += origin.top;
    }
    return rects;
}

// Builds the state of one top-level window. A handle that resolves to no window gives a default
// WindowState, so Topmost has something to return when nothing is open.
WindowState DescribeTop(HWND top) {
    WindowState s;
    Window* t = W(top);
    if (!t) return s;
    // A window without a kind of its own is reported as a plain dialog, so callers do not see None
    // for a live window.
    s.kind = t->kind == WindowKind::None ? WindowKind::Dialog : t->kind;
    s.window = top;
    s.caption = t->text;
    s.text = t->boxText;
    s.style = t->boxStyle;
    s.rect = t->rect;
    RECT c = ClientRect(*t);
    s.clientSize = SIZE{c.right, c.bottom};
    s.folder = t->folder;
    s.foreground = GetForegroundWindow() == top;
    s.templateId =
        (s.kind == WindowKind::MessageBox || s.kind == WindowKind::FileDialog) ? 0 : t->templateId;
    std::vector<HWND> shown;
    // A sheet's controls are gathered in a fixed order: the tab strip, the current page's
    // children, then the sheet's own buttons. The template id is then the page's, replacing the
    // sheet's set above.
    if (s.kind == WindowKind::PropertySheet) {
        s.page = SheetCurrentPage(top);
        s.tabs = SheetTabs(top, &s.currentTab, &s.changed);
        s.tabRects = SheetTabRects(top, s.tabs, s.currentTab);
        if (HWND tabs = GetDlgItem(top, ID_SHEET_TABS)) shown.push_back(tabs);
        if (Window* page = W(s.page)) {
            s.templateId = page->templateId;
            shown.insert(shown.end(), page->children.begin(), page->children.end());
        }
        for (HWND child : t->children) {
            Window* c = W(child);
            if (c && c->className == WC_BUTTONW) shown.push_back(child);
        }
    } else {
        shown = t->children;
    }
    // Child dialogs are skipped, as they are containers. Hidden controls stay in the list and are
    // told apart by their `visible` field.
    for (HWND h : shown)
        if (Window* c = W(h); c && !c->isDialog) s.controls.push_back(Describe(*c));
    return s;
}

// With no modal loop running, the queues are drained here, so the input has been handled on
// return. Inside a loop it is only queued and takes effect later. Either way, a Window pointer
// obtained before this call may be stale afterwards.
void Enqueue(Input input) {
    Model& m = Model::Get();
    m.inputs.push_back(std::move(input));
    if (m.loopDepth == 0) DrainQueues();
}

// Jobs share the queue with mouse and keyboard input, so they keep their place among clicks and
// keys given before and after them.
void EnqueueJob(std::function<void()> job) {
    Input input;
    input.kind = Input::Kind::Job;
    input.job = std::move(job);
    Enqueue(std::move(input));
}

void EnqueueMouse(MouseAction action, int x, int y) {
    Input input;
    input.kind = Input::Kind::Mouse;
    input.mouse = action;
    input.x = x;
    input.y = y;
    Enqueue(std::move(input));
}

// The control `id` of the topmost window (a sheet: its page's, then its own).
Window* Target(int id, std::string* error, HWND* topOut = nullptr) {
    HWND top = Model::Get().TopmostVisible();
    if (!top) {
        Fail(error, "no window is open");
        return nullptr;
    }
    // Set as soon as a window is found, so it is filled even when the search for the control
    // fails.
    if (topOut) *topOut = top;
    Window* t = W(top);
    HWND control = nullptr;
    // The page is searched before the sheet itself, so a page control wins over a sheet control
    // with the same id.
    if (t->kind == WindowKind::PropertySheet) {
        if (HWND page = SheetCurrentPage(top)) control = GetDlgItem(page, id);
    }
    if (!control) control = FindControlInTop(top, id);
    Window* c = W(control);
    if (!c) {
        Fail(error, "the window has no control " + std::to_string(id));
        return nullptr;
    }
    return c;
}

// Jobs ask this when they run, not when they are queued, since earlier input may have hidden or
// disabled the control in between.
bool Usable(const Window& c) { return IsVisibleChain(c) && IsEnabledChain(c); }

}  // namespace

WindowState Topmost() { return DescribeTop(Model::Get().TopmostVisible()); }

std::vector<WindowState> OpenWindows() {
    std::vector<WindowState> out;
    // Tests the window's own WS_VISIBLE bit and keeps the order TopLevels gives.
    for (HWND top : Model::Get().TopLevels())
        if (Window* t = W(top); t && (t->style & WS_VISIBLE)) out.push_back(DescribeTop(top));
    return out;
}

// Clicks as a person would, with a press and a release at the control's centre. True means the
// click was accepted, not that it had an effect; a disabled control is not refused here.
bool Click(int id, std::string* error) {
    Window* c = Target(id, error);
    if (!c) return false;
    if (!IsVisibleChain(*c)) return true;  // nothing to click on: a person would not find it
    RECT inTop = RectInTop(*c);
    // The point is computed once, before the press, so the release lands on the same spot even if
    // handling the press moves or destroys the control.
    int x = (inTop.left + inTop.right) / 2, y = (inTop.top + inTop.bottom) / 2;
    EnqueueMouse(MouseAction::Down, x, y);
    EnqueueMouse(MouseAction::Up, x, y);
    return true;
}

bool Focus(int id, std::string* error) {
    Window* c = Target(id, error);
    if (!c) return false;
    // The job keeps the handle instead of the pointer, because the window may be gone by the time
    // it runs. Looking the handle up again detects that.
    HWND handle = c->handle;
    EnqueueJob([handle] {
        Window* w = W(handle);
        if (w && Usable(*w) && TakesFocus(*w)) TabFocus(handle);
    });
    return true;
}

bool Type(std::u16string_view text, std::string* error) {
    if (!Model::Get().TopmostVisible()) return Fail(error, "no window is open");
    // Each UTF-16 unit becomes its own input, so a surrogate pair arrives as two. The check for an
    // open window is made once, before the first unit.
    for (char16_t ch : text) {
        Input input;
        input.kind = Input::Kind::Char;
        input.ch = ch;
        Enqueue(std::move(input));
    }
    return true;
}

namespace {

// A key name as Key() takes it, or nothing.
std::optional<Input> KeyInput(std::string_view name) {
    static const std::pair<const char*, int> kKeys[] = {
        {"Tab", VK_TAB},        {"Up", VK_UP},         {"Down", VK_DOWN},     {"Left", VK_LEFT},
        {"Right", VK_RIGHT},    {"Home", VK_HOME},     {"End", VK_END},       {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT},  {"Enter", VK_RETURN},  {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
        {"Backspace", VK_BACK}, {"Delete", VK_DELETE},
    };
    Input input;
    input.kind = Input::Kind::Key;
    std::string_view n = name;
    // Prefixes are read in one order only, Ctrl+ then Shift+. "Ctrl+Shift+Tab" sets both flags,
    // while "Shift+Ctrl+Tab" leaves "Ctrl+Tab" as the key name and matches nothing. Names are
    // case-sensitive.
    if (n.substr(0, 5) == "Ctrl+") {
        input.ctrl = true;
        n.remove_prefix(5);
    }
    if (n.substr(0, 6) == "Shift+") {
        input.shift = true;
        n.remove_prefix(6);
    }
    if (input.ctrl) {
        // With Ctrl only the page keys of a sheet.
        const bool pageKey = n == "Tab" || (!input.shift && (n == "PageUp" || n == "PageDown"));
        // Tab passes with or without Shift, the page keys only without: "Ctrl+PageUp" is accepted,
        // "Ctrl+Shift+PageUp" and "Ctrl+Home" are not.
        if (!pageKey) return std::nullopt;
    }
    if (!input.ctrl && n.size() == 5 && n.substr(0, 4) == "Alt+") {
        char c = n[4];
        // Virtual key codes of letters are the ASCII capitals, so 'a' (97) becomes 'A' (65).
        // Digits already equal their key codes.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
        input.alt = true;
        input.vk = c;
        return input;
    }
    for (const auto& [keyName, vk] : kKeys)
        if (n == keyName) {
            input.vk = vk;
            return input;
        }
    return std::nullopt;
}

}  // namespace

// Only parses the name; it queues nothing and needs no open window.
bool IsKeyName(std::string_view name) { return KeyInput(name).has_value(); }

bool Key(std::string_view name, std::string* error) {
    if (!Model::Get().TopmostVisible()) return Fail(error, "no window is open");
    std::optional<Input> input = KeyInput(name);
    if (!input) return Fail(error, "unknown key " + std::string(name));
    Enqueue(std::move(*input));
    return true;
}

bool Mouse(MouseAction action, int x, int y, std::string* error) {
    if (!Model::Get().TopmostVisible()) return Fail(error, "no window is open");
    // Mouse messages carry each coordinate as a signed 16-bit half of lParam, so 32768 would be
    // read back as -32768.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        return Fail(error, "the point is off the screen");
    EnqueueMouse(action, x, y);
    return true;
}

// Validates role and index at once so that errors reach the caller, then leaves the selection to a
// queued job. A control that is hidden or disabled when the job runs is left alone, though the
// call has returned true.
bool SelectItem(int id, int index, std::string* error) {
    Window* c = Target(id, error);
    if (!c) return false;
    std::string role = RoleOf(*c);
    if (role != "combo" && role != "list")
        return Fail(error, "control " + std::to_string(id) + " is no list");
    int selection = -1;
    auto items = ListItems(*c, &selection);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return Fail(error,
                    "control " + std::to_string(id) + " has no item " + std::to_string(index));
    HWND handle = c->handle;
    EnqueueJob([handle, index, role] {
        Window* w = W(handle);
        if (!w || !Usable(*w)) return;
        SetFocus(handle);
        // SetFocus sends messages whose handlers may destroy the control, so the pointer is looked
        // up again before use.
        if ((w = W(handle)) == nullptr) return;
        if (role == "combo")
            ComboUserSelect(*w, index);
        else
            ListUserSelect(*w, index);
    });
    return true;
}

bool SelectItem(int id, std::u16string_view text, std::string* error) {
    Window* c = Target(id, error);
    if (!c) return false;
    int selection = -1;
    auto items = ListItems(*c, &selection);
    // Only an exact match of the whole text counts, and the first of several equal items is taken.
    // The overload by index then does the role check and the queuing.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return SelectItem(id, static_cast<int>(i), error);
    return Fail(error, "control " + std::to_string(id) + " has no such item");
}

bool Spin(int id, bool up, int times, std::string* error) {
    Window* c = Target(id, error);
    if (!c) return false;
    if (RoleOf(*c) != "updown")
        return Fail(error, "control " + std::to_string(id) + " is no up-down control");
    // Zero clicks are valid and queue nothing.
    if (times < 0 || times > 100000) return Fail(error, "too many clicks");
    if (!IsVisibleChain(*c)) return true;
    RECT r = RectInTop(*c);
    bool horizontal = (c->style & UDS_HORZ) != 0;
    // Aims a quarter of the way in from the end that belongs to the direction, well clear of the
    // middle where the two arrows meet. For a horizontal control from 10 to 30, up clicks at 30 -
    // 5 - 1 = 24 and down at 10 + 5 = 15.
    int x = horizontal
                ? (up ? r.right - (r.right - r.left) / 4 - 1 : r.left + (r.right - r.left) / 4)
                : (r.left + r.right) / 2;
    // Vertically, up is the top arrow: from 0 to 20, up clicks at 5 and down at 20 - 5 - 1 = 14.
    int y = horizontal
                ? (r.top + r.bottom) / 2
                : (up ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4 - 1);
    for (int i = 0; i < times; ++i) {
        EnqueueMouse(MouseAction::Down, x, y);
        EnqueueMouse(MouseAction::Up, x, y);
    }
    return true;
}

// `pos` is handed to TrackBarSlide as given; no range is checked here. As in SelectItem, the
// handle is resolved again after SetFocus.
bool Slide(int id, int pos, std::string* error) {
    Window* c = Target(id, error);
    if (!c) return false;
    if (RoleOf(*c) != "trackbar")
        return Fail(error, "control " + std::to_string(id) + " is no track bar");
    HWND handle = c->handle;
    EnqueueJob([handle, pos] {
        Window* w = W(handle);
        if (!w || !Usable(*w)) return;
        SetFocus(handle);
        if ((w = W(handle)) != nullptr) TrackBarSlide(*w, pos);
    });
    return true;
}

bool ChooseTab(int index, std::string* error) {
    HWND top = Model::Get().TopmostVisible();
    Window* t = W(top);
    if (!t || t->kind != WindowKind::PropertySheet)
        return Fail(error, "the topmost window is no property sheet");
    int current = -1;
    bool changed = false;
    auto tabs = SheetTabs(top, &current, &changed);
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return Fail(error, "the sheet has no tab " + std::to_string(index));
    EnqueueJob([top, index] {
        // The sheet may have been closed by input queued earlier, so it is looked up once more.
        if (W(top)) SheetChooseTab(top, index);
    });
    return true;
}

bool ChooseTab(std::u16string_view title, std::string* error) {
    HWND top = Model::Get().TopmostVisible();
    Window* t = W(top);
    if (!t || t->kind != WindowKind::PropertySheet)
        return Fail(error, "the topmost window is no property sheet");
    int current = -1;
    bool changed = false;
    auto tabs = SheetTabs(top, &current, &changed);
    // A title matches with or without its mnemonic marks: a tab "&General" is found by both
    // "&General" and "General". The first match wins.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        std::u16string plain;
        for (char16_t ch : tabs[i])
            if (ch != u'&') plain += ch;
        if (tabs[i] == title || plain == title) return ChooseTab(static_cast<int>(i), error);
    }
    return Fail(error, "the sheet has no such tab");
}

bool AnswerMessageBox(int answer, std::string* error) {
    HWND top = Model::Get().TopmostVisible();
    Window* t = W(top);
    if (!t || t->kind != WindowKind::MessageBox)
        return Fail(error, "the topmost window is no message box");
    auto buttons = luma::msgbox::ButtonsOf(t->boxStyle);
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        return Fail(error, "the message box has no such button");
    // A button's control id is its answer value, so once the answer is known to be among the box's
    // buttons it can be clicked by that id.
    return Click(answer, error);
}

void ArmMessageBoxAnswer(int answer) {
    // Makes the calling thread the model's UI thread, so arm answers from the thread that is to
    // run the windows.
    Model::Get().uiThread = std::this_thread::get_id();
    Model::Get().armedBoxAnswers.push_back(answer);
}
void ArmFileAnswer(std::optional<std::u16string> path) {
    Model::Get().armedFileAnswers.push_back(std::move(path));
}
void ClearArmedAnswers() {
    Model::Get().armedBoxAnswers.clear();
    Model::Get().armedFileAnswers.clear();
}
std::size_t ArmedMessageBoxAnswers() { return Model::Get().armedBoxAnswers.size(); }
std::size_t ArmedFileAnswers() { return Model::Get().armedFileAnswers.size(); }

// ---- ThreadedInputSource ------------------------------------------------------------
struct ThreadedInputSource::State {
    // Guards all the fields below.
    std::mutex mutex;
    // Serves both directions: Idle waits on it for jobs, Run for completion. Hence every change is
    // announced with notify_all.
    std::condition_variable changed;
    std::deque<std::pair<std::uint64_t, std::function<void()>>> jobs;
    // Job ids count up from 1, and finished <= started <= issued holds throughout. A job is done
    // once `finished` has reached its id.
    std::uint64_t issued = 0;
    std::uint64_t started = 0;
    std::uint64_t finished = 0;
    bool closed = false;
};

ThreadedInputSource::ThreadedInputSource() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State type to destroy it.
ThreadedInputSource::~ThreadedInputSource() = default;

// Takes one job per call on the model's thread. A job counts as finished only at the next Idle or
// Stopped: job 1 sets `started` to 1, and the following Idle copies that to `finished` and wakes
// its Run. A job that opens a modal loop is thus finished when that loop comes to rest, not when
// the window closes.
bool ThreadedInputSource::Idle() {
    std::unique_lock lock(state_->mutex);
    // The model is at rest: every job started so far has had its effect.
    state_->finished = state_->started;
    state_->changed.notify_all();
    state_->changed.wait(lock, [this] { return state_->closed || !state_->jobs.empty(); });
    // Closing takes precedence over waiting jobs, which are then not run.
    if (state_->closed) return false;
    // Moved out before pop_front, which destroys the queue's element.
    auto [id, job] = std::move(state_->jobs.front());
    state_->jobs.pop_front();
    state_->started = id;
    // The job runs without the lock, so other threads can queue work or close the source
    // meanwhile, and a nested Idle can take the lock.
    lock.unlock();
    if (job) job();
    return true;
}

// Completes the last started job when no further Idle will do so. Callers whose jobs have not
// started keep waiting for a later Idle or for Close.
void ThreadedInputSource::Stopped() {
    std::lock_guard lock(state_->mutex);
    state_->finished = state_->started;
    state_->changed.notify_all();
}

// Blocks the caller until the job's effect has settled. It must be called from a thread other than
// the one running Idle, which would otherwise wait for itself.
bool ThreadedInputSource::Run(std::function<void()> job) {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) return false;
    std::uint64_t id = ++state_->issued;
    state_->jobs.emplace_back(id, std::move(job));
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return state_->closed || state_->finished >= id; });
    // After Close this is true only if the job had finished. False does not prove that it never
    // ran, since it may have been started.
    return state_->finished >= id;
}

// Wakes an Idle waiting for work and every Run waiting for a result. A job already running is not
// interrupted, and the source cannot be reopened.
void ThreadedInputSource::Close() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->changed.notify_all();
}

}  // namespace luma::windows
