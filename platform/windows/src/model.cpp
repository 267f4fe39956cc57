/*
 * Maps HWND handles to Window objects, keeps the stacking order of top-level windows, and answers
 * questions of visibility, ancestry and geometry from them. State sits in one process-wide Model,
 * and the free functions reach it through W, which gives null for a handle that has been
 * forgotten. Children are found by walking parent links, while top-level windows stand in a
 * separate list whose last entry is the topmost. Reset first takes windows down through
 * DestroyWindow and then clears what is left.
 */
#include "model.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/gdi.h"

namespace luma::windows {

Model& Model::Get() {
    static Model model;
    return model;
}

Window* Model::Find(HWND handle) {
    auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window& Model::Create() {
    // Steps by 4 from 0x10000, so the first handle is 0x10004. Reset leaves the counter alone,
    // which keeps an old handle from naming a newer window.
    next_ += 4;
    auto handle = reinterpret_cast<HWND>(next_);
    auto window = std::make_unique<Window>();
    window->handle = handle;
    Window& ref = *window;
    windows_[handle] = std::move(window);
    return ref;
}

// Frees the Window, so pointers and references to it end here. Focus, capture, foreground and
// queued messages are cleared with it so that none still names the dead handle.
void Model::Forget(HWND handle) {
    RemoveTopLevel(handle);
    windows_.erase(handle);
    if (focus == handle) focus = nullptr;
    if (capture == handle) capture = nullptr;
    if (foreground == handle) foreground = nullptr;
    std::erase_if(posted, [handle](const PostedMessage& m) { return m.window == handle; });
}

void Model::AddTopLevel(HWND handle) {
    // Taking the handle out first keeps it in the list at most once; adding it again moves it to
    // the top.
    RemoveTopLevel(handle);
    topLevels_.push_back(handle);
}

void Model::RemoveTopLevel(HWND handle) { std::erase(topLevels_, handle); }

void Model::Raise(HWND handle) {
    if (std::find(topLevels_.begin(), topLevels_.end(), handle) == topLevels_.end()) return;
    // The window, then whatever it owns (directly or not), keeping their order.
    std::vector<HWND> raised{handle};
    // The list grows while it is walked by index, which picks up windows owned by owned windows.
    // The duplicate check also ends a cycle of owners.
    for (std::size_t i = 0; i < raised.size(); ++i)
        for (HWND top : topLevels_) {
            Window* w = Find(top);
            if (w && w->owner == raised[i] &&
                std::find(raised.begin(), raised.end(), top) == raised.end())
                raised.push_back(top);
        }
    // Both passes read the old order, not the order of discovery: with [A, C, B] bottom first and
    // C owned by A, raising A gives [B, A, C].
    std::vector<HWND> order;
    for (HWND top : topLevels_)
        if (std::find(raised.begin(), raised.end(), top) == raised.end()) order.push_back(top);
    for (HWND top : topLevels_)
        if (std::find(raised.begin(), raised.end(), top) != raised.end()) order.push_back(top);
    topLevels_ = std::move(order);
}

HWND Model::TopmostVisible() const {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        auto found = windows_.find(*it);
        // A window being destroyed can still carry WS_VISIBLE, so it is skipped explicitly.
        if (found != windows_.end() && (found->second->style & WS_VISIBLE) &&
            !found->second->destroying)
            return *it;
    }
    return nullptr;
}

void Model::Reset() {
    while (!topLevels_.empty()) DestroyWindow(topLevels_.back());
    windows_.clear();
    focus = capture = foreground = nullptr;
    beeps.clear();
    lastDialogResult.reset();
    inputs.clear();
    posted.clear();
    armedBoxAnswers.clear();
    armedFileAnswers.clear();
    source.reset();
    loopDepth = 0;
    inIdle = false;
    mouseDown = false;
    lastCommDlgError = 0;
}

Window* W(HWND handle) { return Model::Get().Find(handle); }

bool IsVisibleChain(const Window& w) {
    const Window* at = &w;
    while (at) {
        if (!(at->style & WS_VISIBLE)) return false;
        // A parent handle that no longer resolves ends the walk and counts as visible.
        at = at->parent ? W(at->parent) : nullptr;
    }
    return true;
}

bool IsEnabledChain(const Window& w) {
    // A disabled top-level window is modality (its owned dialog runs), not a
    // grey look: only the window and its parents inside it count.
    const Window* at = &w;
    // The loop stops at the window without a parent, so a top-level window passed in gives true
    // even with WS_DISABLED.
    while (at && at->parent) {
        if (at->style & WS_DISABLED) return false;
        at = at->parent ? W(at->parent) : nullptr;
    }
    return true;
}

HWND TopLevelOf(HWND handle) {
    Window* w = W(handle);
    while (w && w->parent) w = W(w->parent);
    return w ? w->handle : nullptr;
}

RECT ClientRect(const Window& w) {
    LONG width = w.rect.right - w.rect.left - w.clientInset.left - w.clientInset.right;
    LONG height = w.rect.bottom - w.rect.top - w.clientInset.top - w.clientInset.bottom;
    // Clamped so that a frame wider than the window gives an empty client: width 10 with insets of
    // 8 and 8 is 0, not -6.
    return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

POINT ClientOriginInTop(const Window& w) {
    // The top-level picture covers the whole window, frame included.
    POINT origin{w.clientInset.left, w.clientInset.top};
    const Window* at = &w;
    // A top-level rect is in screen pixels and is left out. A child at (10, 20) without insets, in
    // a top-level window with insets (3, 22), gives (13, 42).
    while (at->parent) {
        origin.x += at->rect.left;
        origin.y += at->rect.top;
        at = W(at->parent);
        if (!at) break;
        origin.x += at->clientInset.left;
        origin.y += at->clientInset.top;
    }
    return origin;
}

RECT ClientRectInTopClient(const Window& w) {
    POINT origin = ClientOriginInTop(w);
    HWND top = TopLevelOf(w.handle);
    Window* t = W(top);
    // Taking off the top-level insets moves from picture to client pixels: (13, 42) becomes (10,
    // 20) with insets (3, 22).
    LONG dx = t ? t->clientInset.left : 0, dy = t ? t->clientInset.top : 0;
    RECT client = ClientRect(w);
    return RECT{origin.x - dx, origin.y - dy, origin.x - dx + client.right,
                origin.y - dy + client.bottom};
}

void NotifyParent(Window& control, WORD code) {
    if (!control.parent) return;
    SendMessageW(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code),
                 reinterpret_cast<LPARAM>(control.handle));
}

// Fills in the sender fields; the caller sets the code beforehand. A control without a parent gets
// 0.
LRESULT SendNotify(Window& control, NMHDR& header) {
    header.hwndFrom = control.handle;
    header.idFrom = static_cast<UINT_PTR>(control.id);
    if (!control.parent) return 0;
    return SendMessageW(control.parent, WM_NOTIFY, static_cast<WPARAM>(control.id),
                        reinterpret_cast<LPARAM>(&header));
}

void Invalidate(Window& w) { InvalidateRect(w.handle, nullptr, TRUE); }

void Beep(UINT type) { Model::Get().beeps.push_back(type); }

// ---- automation: beeps, dialog results and reset ------------------------------------------------
int Beeps() { return static_cast<int>(Model::Get().beeps.size()); }
std::vector<UINT> BeepTypes() { return Model::Get().beeps; }
void ResetBeeps() { Model::Get().beeps.clear(); }
std::optional<INT_PTR> LastDialogResult() { return Model::Get().lastDialogResult; }
void ResetForTests() { Model::Get().Reset(); }

const char* WindowKindName(WindowKind kind) {
    switch (kind) {
        case WindowKind::Dialog:
            return "dialog";
        case WindowKind::PropertySheet:
            return "sheet";
        case WindowKind::MessageBox:
            return "messagebox";
        case WindowKind::FileDialog:
            return "filedialog";
        case WindowKind::None:
            break;
    }
    return "none";
}

}  // namespace luma::windows

LUMA_API BOOL MessageBeep(UINT type) {
    luma::windows::Beep(type);
    return TRUE;
}
