/*
 * Turns the window model into JSON and a picture for the page, and the page's input back into
 * actions on the model. A line passes through `ParsePersonAction`, which needs no window, and then
 * `RunPersonAction`, which checks it against the window on top at that moment. File dialogs are
 * the special case throughout: their picture is blanked, ordinary input is refused and
 * `ChooseFile` fills them in. No state is kept here between calls; each one asks the model afresh.
 */
#include "host/web/window_session.h"

#include <algorithm>
#include <cstdio>

#include "host/properties/ui_script_runner.h"
#include "host/properties/window_dump.h"
#include "platform/control_look.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/services/text.h"
#include "platform/ui_automation.h"
#include "platform/window.h"

namespace luma::host::web {
namespace {

namespace windows = luma::windows;
using Kind = ScriptAction::Kind;

// Edges, not sizes: a 20 by 10 rectangle at (5, 5) becomes [5, 5, 25, 15].
nlohmann::json Rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// `DescribeWindows` and `RenderTopmostForPage` both format through here, so the page can match a
// picture to its window by comparing strings.
std::string Handle(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(window));
    return text;
}

// The three ways out of a file dialog: the cancel answer, a click on the Cancel button and the
// Escape key.
bool CancelsFileDialog(const ScriptAction& action) {
    return (action.kind == Kind::Answer && action.text == "cancel") ||
           (action.kind == Kind::Click && action.id == IDCANCEL) ||
           (action.kind == Kind::Key && action.text == "Escape");
}

}  // namespace

nlohmann::json DescribeWindows() {
    auto list = nlohmann::json::array();
    // Read once before the loop, so that the windows in one description share the same count.
    const int beeps = windows::Beeps();
    for (const auto& window : windows::OpenWindows()) {
        nlohmann::json out;
        out["handle"] = Handle(window.window);
        out["rect"] = Rect(window.rect);
        out["client"] = {window.clientSize.cx, window.clientSize.cy};
        // Where the client area starts inside the window's picture.
        POINT origin{0, 0};
        ClientToScreen(window.window, &origin);
        // Screen position less the window's corner: a client area at x = 103 in a window whose
        // left edge is 100 starts at 3.
        out["clientOrigin"] = {origin.x - window.rect.left, origin.y - window.rect.top};
        auto tabs = nlohmann::json::array();
        for (const auto& r : window.tabRects) tabs.push_back(Rect(r));
        out["tabRects"] = std::move(tabs);
        out["folder"] = ToUtf8(window.folder);
        out["style"] = window.style;
        // The caption's close button, in the window's picture; the page makes it Cancel.
        const RECT frame{0, 0, window.rect.right - window.rect.left,
                         window.rect.bottom - window.rect.top};
        const RECT close = luma::gdi::DialogFrameCloseButton(
            frame, static_cast<DWORD>(GetWindowLongW(window.window, GWL_STYLE)));
        // An empty rectangle means the frame has no close button, and the page gets null.
        out["closeButton"] = close.right > close.left ? Rect(close) : nlohmann::json(nullptr);
        nlohmann::json dump = DumpWindow(window, beeps);
        // The page draws each control by what it is, which `dump` leaves to the class.
        for (std::size_t i = 0; i < window.controls.size() && i < dump["controls"].size(); ++i) {
            // Pairs the two lists by index, so `DumpWindow` has to write the controls in the order
            // of `window.controls`.
            dump["controls"][i]["role"] = window.controls[i].role;
            dump["controls"][i]["style"] = window.controls[i].style;
        }
        out["dump"] = std::move(dump);
        list.push_back(std::move(out));
    }
    return list;
}

ScriptAction ParsePersonAction(const std::string& line) {
    // Checked before parsing, so "click 1" and "click 2" joined by a line break are refused whole
    // instead of the first being run.
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
        throw Error::Usage("one action at a time");
    const std::optional<ScriptAction> action = ParseScriptLine(1, line);
    if (!action) throw Error::Usage("one action at a time");
    // A list of what is refused: a new kind of action is open to the page unless it is added here.
    switch (action->kind) {
        case Kind::AnswerBox:
        case Kind::AnswerFile:
        case Kind::Shot:
        case Kind::Dump:
            throw Error::Usage("not something a person does");
        default:
            return *action;
    }
}

void RunPersonAction(const ScriptAction& action) {
    // Tested here and not while parsing, because a file dialog may have opened since the line was
    // read.
    if (windows::Topmost().kind == windows::WindowKind::FileDialog && !CancelsFileDialog(action))
        throw Error::Refused("a file is chosen with the chooser");
    PerformAction(action, ScriptRunnerOptions{});
}

bool RenderTopmostForPage(windows::Picture& picture, std::string* window) {
    // With nothing rendered, `window` is left unwritten.
    if (!windows::RenderTopmost(picture)) return false;
    const windows::WindowState top = windows::Topmost();
    if (window) *window = Handle(top.window);
    if (top.kind != windows::WindowKind::FileDialog) return true;
    POINT origin{0, 0};
    ClientToScreen(top.window, &origin);
    // Client edges in picture coordinates, clamped so the fill below stays inside the buffer. In a
    // picture 400 wide, a client area starting at 3 and 394 wide ends at 397; one 500 wide is cut
    // off at 400.
    const int left = std::clamp<int>(origin.x - top.rect.left, 0, picture.width);
    const int upper = std::clamp<int>(origin.y - top.rect.top, 0, picture.height);
    const int right = std::clamp<int>(left + top.clientSize.cx, 0, picture.width);
    const int lower = std::clamp<int>(upper + top.clientSize.cy, 0, picture.height);
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    const std::uint8_t rgb[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    // Pixels are three bytes each, row after row without padding: at width 400, x = 5 and y = 2
    // start at byte (2 * 400 + 5) * 3 = 2415. The cast makes the product `size_t` before it can
    // overflow an int.
    for (int y = upper; y < lower; ++y)
        for (int x = left; x < right; ++x)
            std::copy(rgb, rgb + 3,
                      &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3]);
    return true;
}

void ChooseFile(const std::filesystem::path& path) {
    windows::WindowState top = windows::Topmost();
    if (top.kind != windows::WindowKind::FileDialog) throw Error::Refused("no file dialog is open");
    const windows::ControlState* name = nullptr;
    // The first usable edit field is taken as the file name, so the order of the dialog's controls
    // decides. `name` points into the local `top`, which must outlive the steps below.
    for (const auto& control : top.controls)
        if (control.role == "edit" && control.enabled && control.visible) {
            name = &control;
            break;
        }
    if (!name) throw Error::Refused("the file dialog has no name to type into");
    std::string failure;
    // The steps run in this order and stop at the first that fails; text already typed is not
    // taken back.
    if (!windows::Focus(name->id, &failure) || !windows::Type(ToUtf16(path.string()), &failure) ||
        !windows::Key("Enter", &failure))
        throw Error::Refused(failure.empty() ? "the window model refused the input" : failure);
}

}  // namespace luma::host::web
