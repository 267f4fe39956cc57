// The automation API of the window model: the one way tests, the host's
// script runner and the browser front end see and drive windows.
//
// The model is single-threaded. Everything here must run on the thread that
// runs the windows (the "UI thread": the one that called DialogBoxParamW,
// PropertySheetW, CommonPropertySheetUIW, MessageBoxW with a window open...).
//
// How input flows. A modal loop repeats: handle one queued input (as the
// person would give it: mouse, keys, characters), then every posted message,
// then the paint of every invalid window; when all three are empty it asks
// the input source (SetInputSource) for more by calling its Idle(). Inside
// Idle() the source may look at the windows (Topmost, Render...) and give
// input with the functions below; that input is queued and handled after
// Idle() returns, so each call of Idle() sees the model at rest. When Idle()
// returns false (the source has nothing more), or when no source is set, the
// loop closes its window as Escape would (a message box by its close answer,
// a file dialog by Cancel, a dialog by IDCANCEL, a sheet by Cancel).
// Input given while no modal loop runs (a test with a modeless dialog) is
// handled at once, before the function returns.
//
// Input functions check their target first: they return false and say why in
// *error (when not null) for a control that the topmost window does not
// have, a key name not known, ...; the input is then not queued. A control
// that is disabled or hidden is a valid target: it ignores the input, as it
// would for a person.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace luma::windows {

enum class WindowKind { None, Dialog, PropertySheet, MessageBox, FileDialog };
const char* WindowKindName(
    WindowKind kind);  // "none", "dialog", "sheet", "messagebox", "filedialog"

// What a person sees of one control.
struct ControlState {
    HWND window = nullptr;
    int id = 0;
    std::string
        className;  // "Button", "Edit", "Static", "ComboBox", "ListBox", "msctls_updown32", ...
    // What it is: "push", "defpush", "check", "radio", "group", "static",
    // "icon", "frame", "edit", "combo", "list", "updown", "trackbar", "tabs"
    // (a sheet's tab strip: its items are the tabs, its selection the
    // current one), "custom".
    std::string role;
    DWORD style = 0;
    std::u16string text;  // caption, edit text, combo's selected item
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    bool checked = false;               // check boxes and radio buttons
    std::vector<std::u16string> items;  // combo and list boxes, tab strips
    int selection = -1;                 // combo and list boxes, tab strips, −1 none
    // Edits: the selected characters [selStart, selEnd) (equal: the caret),
    // so that Tab into an edit shows its whole text selected.
    int selStart = 0, selEnd = 0;
    int pos = 0;                     // track bars and up-down controls
    int rangeMin = 0, rangeMax = 0;  // track bars and up-down controls
    RECT rect{};                     // client pixels of the topmost top-level window
};

struct WindowState {
    WindowKind kind = WindowKind::None;
    HWND window = nullptr;  // the top-level window
    HWND page = nullptr;    // a sheet's current page
    int templateId =
        0;  // a dialog's template; a sheet's current page's; 0 for message and file boxes
    std::u16string caption;
    std::u16string text;  // a message box's text
    UINT style = 0;       // a message box's MB_* style
    RECT rect{};          // the window on the virtual screen
    SIZE clientSize{};
    // The dialog's controls; a sheet's: its tab strip, the current page's
    // controls, then the frame's buttons.
    std::vector<ControlState> controls;
    std::vector<std::u16string> tabs;  // a sheet's tabs
    std::vector<RECT> tabRects;        // where each tab is drawn, client pixels
    int currentTab = -1;
    bool changed = false;     // a sheet's Apply lit
    bool foreground = false;  // the window is the foreground window (SetForegroundWindow)
    std::u16string folder;    // a file dialog's folder
};

// The window on top (a message box over its dialog over the sheet...).
WindowState Topmost();
// Every top-level window, bottom first.
std::vector<WindowState> OpenWindows();
// True while a modal loop runs on this thread.
bool InModalLoop();

// ---- beeps ----------------------------------------------------------------------
int Beeps();                    // MessageBeep calls so far
std::vector<UINT> BeepTypes();  // their types, in order
void ResetBeeps();

// ---- how dialogs ended -------------------------------------------------------------
// What the last modal dialog (DialogBoxParamW, DialogBoxIndirectParamW) ended
// with: its EndDialog result, IDCANCEL when its loop closed it; none since
// ResetForTests: nullopt. For a host whose dialog's caller keeps the result
// to itself (ConfigurePort returns true however its dialog ended).
std::optional<INT_PTR> LastDialogResult();

// ---- the input source -------------------------------------------------------------
class InputSource {
  public:
    virtual ~InputSource();
    // See the top of this file. Called on the UI thread with the model at rest.
    virtual bool Idle() = 0;
    // The outermost modal loop has ended (no more Idle until the next one).
    virtual void Stopped() {}
};
// Null: no source (loops close their windows when they run dry).
void SetInputSource(std::shared_ptr<InputSource> source);
std::shared_ptr<InputSource> CurrentInputSource();

// A source for a host whose requests come from other threads (a browser
// front end): Run() hands a job to the UI thread and waits until the job has
// run and the model is at rest again (the input it gave handled, including
// the windows it opened reaching their own loop). Close() makes Idle()
// return false, so the windows close.
class ThreadedInputSource : public InputSource {
  public:
    ThreadedInputSource();
    ~ThreadedInputSource() override;
    bool Idle() override;
    void Stopped() override;
    // From any thread but the UI thread. False when closed or when the job
    // did not finish before the loop stopped.
    bool Run(std::function<void()> job);
    void Close();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// ---- input as a person gives it ---------------------------------------------------
// Mouse press and release at the centre of the control (a disabled or hidden
// control, or one covered by a window above, ignores it). The control is
// looked for in the topmost window: its dialog, or the sheet's current page,
// then the sheet's own buttons (IDOK, IDCANCEL, ID_APPLY_NOW).
bool Click(int id, std::string* error = nullptr);
// Gives the control the focus as the Tab key would (an edit's text is then
// all selected).
bool Focus(int id, std::string* error = nullptr);
// Characters typed into the focused control, one WM_CHAR each.
bool Type(std::u16string_view text, std::string* error = nullptr);
// "Tab", "Shift+Tab", "Up", "Down", "Left", "Right", "Home", "End",
// "PageUp", "PageDown", "Enter", "Escape", "Space", "Backspace", "Delete",
// "Alt+<letter or digit>", and the page keys of a sheet: "Ctrl+Tab" and
// "Ctrl+PageDown" (the next page), "Ctrl+Shift+Tab" and "Ctrl+PageUp" (the
// one before).
bool Key(std::string_view name, std::string* error = nullptr);
// Whether Key() knows the name (checked without a window).
bool IsKeyName(std::string_view name);
enum class MouseAction { Down, Move, Up };
// Left button; x, y in client pixels of the topmost top-level window.
bool Mouse(MouseAction action, int x, int y, std::string* error = nullptr);
// Opens the drop-down list and chooses item `index` (CBN_SELCHANGE follows
// when it differs from the current one, as for a person).
bool SelectItem(int id, int index, std::string* error = nullptr);
bool SelectItem(int id, std::u16string_view text, std::string* error = nullptr);
// Clicks an up-down control's upper (up = true) or lower arrow `times` times.
bool Spin(int id, bool up, int times = 1, std::string* error = nullptr);
// Drags a track bar's thumb to `pos` (clamped to its range): TB_THUMBTRACK,
// TB_THUMBPOSITION, TB_ENDTRACK.
bool Slide(int id, int pos, std::string* error = nullptr);
// Clicks a sheet's tab (the page being left may refuse).
bool ChooseTab(int index, std::string* error = nullptr);
bool ChooseTab(std::u16string_view title, std::string* error = nullptr);
// Answers the topmost message box with one of its buttons (IDOK, IDYES...).
bool AnswerMessageBox(int answer, std::string* error = nullptr);

// ---- answers armed beforehand ----------------------------------------------------------
// The next message box shown is answered with `answer` (it still opens, is
// recorded and closes at once). Answers queue up, one per box.
void ArmMessageBoxAnswer(int answer);
// The next file dialog chooses `path` (as if typed into its name edit and
// confirmed, with the dialog's checks and default extension), or is
// cancelled (nullopt).
void ArmFileAnswer(std::optional<std::u16string> path);
void ClearArmedAnswers();
std::size_t ArmedMessageBoxAnswers();
std::size_t ArmedFileAnswers();

// ---- pictures -------------------------------------------------------------------------------
// The topmost top-level window and what lies on top of it, as a person sees
// them: top-down RGB, three bytes a pixel, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
// The picture of the topmost window (its frame and every window that
// overlaps it from above). False when no window is open.
bool RenderTopmost(Picture& out, std::string* error = nullptr);
// The same, written as PNG (beside, then renamed over `path`).
bool WriteTopmostPng(const std::string& path, std::string* error = nullptr);

// ---- tests -----------------------------------------------------------------------------------
// Destroys every window, forgets beeps, armed answers, the source, focus and capture.
void ResetForTests();

}  // namespace luma::windows
