// The window model's own state: every window, the focus, the capture, the
// queues of the modal loops. Internal to the windows family.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/canvas.h"
#include "platform/dialog.h"
#include "platform/ui_automation.h"
#include "platform/window.h"

namespace luma::windows {

// State a control class keeps beside the window.
struct ControlData {
    virtual ~ControlData() = default;
};

struct Window {
    HWND handle = nullptr;
    std::u16string className;  // as registered, e.g. u"Button", u"#32770"
    WNDPROC proc = nullptr;    // the window procedure (dialogs: the dialog manager's)
    WNDPROC classProc = nullptr;
    DLGPROC dlgProc = nullptr;  // dialogs
    bool isDialog = false;
    WindowKind kind = WindowKind::None;  // top-level windows as automation sees them
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;       // children
    HWND owner = nullptr;        // top-level windows
    std::vector<HWND> children;  // z-order: first is the bottom, also the tab order
    RECT rect{};                 // the window: parent client pixels (children) or screen pixels
    RECT clientInset{};          // frame widths: left, top (border + caption), right, bottom
    std::u16string text;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR dlgSlots[3] = {0, 0, 0};  // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
    std::vector<LONG_PTR> extra;       // cbWndExtra of registered classes
    // Dialogs.
    int templateId = 0;
    std::u16string fontFace;
    int fontPointSize = 8;
    SIZE baseUnits{6, 13};
    int defId = IDOK;
    bool ending = false;
    INT_PTR endResult = 0;
    HWND lastFocus = nullptr;  // restored when the dialog is shown again
    // Painting.
    RECT update{};  // client pixels; empty when valid
    bool erase = false;
    bool painting = false;
    std::unique_ptr<gdi::Canvas> canvas;  // top-level windows: the picture of the whole window
    bool frameDirty = true;
    // Per class.
    std::unique_ptr<ControlData> data;
    bool destroying = false;
    // Message boxes and file dialogs.
    std::u16string boxText;
    UINT boxStyle = 0;
    std::u16string folder;
};

// One input as a person gives it, queued for the modal loop.
struct Input {
    enum class Kind { Mouse, Key, Char, Job } kind = Kind::Job;
    MouseAction mouse = MouseAction::Move;
    int x = 0, y = 0;  // client pixels of the topmost top-level window
    int vk = 0;
    bool shift = false, alt = false, ctrl = false;
    char16_t ch = 0;
    std::function<void()> job;  // anything else, run on the UI thread in turn
};

struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Model {
  public:
    static Model& Get();

    Window* Find(HWND handle);
    Window& Create();  // a new window with a fresh handle
    void Forget(HWND handle);
    std::vector<HWND> TopLevels() const { return topLevels_; }  // bottom first
    void AddTopLevel(HWND handle);
    void RemoveTopLevel(HWND handle);
    HWND TopmostVisible() const;
    // Moves the top-level window and the windows it owns (in their order) to the top.
    void Raise(HWND handle);

    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    std::vector<UINT> beeps;
    std::optional<INT_PTR> lastDialogResult;
    std::deque<Input> inputs;
    std::deque<PostedMessage> posted;
    std::deque<int> armedBoxAnswers;
    std::deque<std::optional<std::u16string>> armedFileAnswers;
    std::shared_ptr<InputSource> source;
    int loopDepth = 0;
    bool inIdle = false;
    bool mouseDown = false;
    POINT lastMouse{};
    DWORD lastCommDlgError = 0;
    // The thread that runs the windows; other threads ask it (message boxes).
    std::atomic<std::thread::id> uiThread{};

    void Reset();

  private:
    std::map<HWND, std::unique_ptr<Window>> windows_;
    std::vector<HWND> topLevels_;
    std::uintptr_t next_ = 0x10000;
};

// ---- helpers shared by the family ----------------------------------------------
Window* W(HWND handle);
bool IsVisibleChain(const Window& w);  // visible, and every parent too
bool IsEnabledChain(const Window& w);
HWND TopLevelOf(HWND handle);
// Origin of the window's client area in its top-level window's picture.
POINT ClientOriginInTop(const Window& w);
// The client rectangle of `w` in its top-level window's client pixels.
RECT ClientRectInTopClient(const Window& w);
RECT ClientRect(const Window& w);
void NotifyParent(Window& control, WORD code);       // WM_COMMAND to the parent
LRESULT SendNotify(Window& control, NMHDR& header);  // WM_NOTIFY to the parent
void Invalidate(Window& w);                          // the whole client area
void Beep(UINT type);

// Window procedures of the classes the model has.
LRESULT DialogManagerProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackBarProc(HWND, UINT, WPARAM, LPARAM);
// Called by CreateWindowExW after a control's window exists (buddies...).
void OnControlCreated(Window& w);

// Dialog creation from a template; the dialog is not shown yet.
HWND CreateDialogFromTemplate(HINSTANCE instance, const BYTE* data, std::size_t size,
                              int templateId, HWND parent, DLGPROC proc, LPARAM initParam,
                              bool child);
const BYTE* FindDialogTemplate(HINSTANCE instance, LPCWSTR name, std::size_t* size);

// The modal loop of `window`: runs until `done` says so. When the input runs
// dry it closes `window` as Escape would (forcibly after two refusals).
void RunModalLoop(HWND window, const std::function<bool()>& done);
// Handles queued input, posted messages and paints until all are empty.
void DrainQueues();
void HandleInput(const Input& input);
void PaintPending();

// The control with `id` in the top-level window: its own controls first,
// then those of its child dialogs (a sheet's page).
HWND FindControlInTop(HWND top, int id);
// Forcibly closes a loop's window that refused Escape.
void ForceClose(HWND window);

// Keyboard handling of the dialog manager for the top-level window `top`.
void DialogKey(HWND top, int vk, bool shift, bool alt, bool ctrl = false);
void DialogChar(HWND top, char16_t ch);
// Gives `control` the focus as Tab does (select all of an edit).
void TabFocus(HWND control);
// The dialog's first tab stop (a radio group's checked button) gets the
// focus as Tab gives it; false when the dialog has none.
bool FocusFirstTabStop(HWND dialog);
// After a window owned by `owner` has gone: when nothing has the focus, the
// owner's control that had it last gets it back, as activation gives it.
void GiveFocusBack(HWND owner);
// The window under a point (client pixels of `top`), for mouse input.
HWND HitTest(HWND top, POINT pointInTopClient);

// Property sheet frames: the current page of a frame (null when none).
HWND SheetCurrentPage(HWND frame);
std::vector<std::u16string> SheetTabs(HWND frame, int* current, bool* changed);
bool SheetChooseTab(HWND frame, int index);

// Message box and file dialog windows.
std::u16string FileDialogFolder(HWND window);

}  // namespace luma::windows
