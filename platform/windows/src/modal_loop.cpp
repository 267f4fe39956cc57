// The modal loop: input, posted messages, paints, then the input source.
#include "controls_internal.h"
#include "model.h"
#include "paint_support.h"
#include "platform/keyboard.h"
#include "platform/msgbox.h"
#include "platform/services/keyboard_service.h"
#include "platform/services/message_box_service.h"

namespace luma::windows {
namespace {

// One step of work; false when there was none.
bool Step() {
    // Does at most one item, so the caller can test its end condition in between. Queued input
    // goes ahead of posted messages, and paints wait until both queues are empty.
    Model& m = Model::Get();
    if (!m.inputs.empty()) {
        // Taken off the queue before it is handled: the handler may open a nested modal loop that
        // works on the same queue and would otherwise run this input again.
        Input input = std::move(m.inputs.front());
        m.inputs.pop_front();
        HandleInput(input);
        return true;
    }
    if (!m.posted.empty()) {
        PostedMessage p = m.posted.front();
        m.posted.pop_front();
        SendMessageW(p.window, p.message, p.wParam, p.lParam);
        return true;
    }
    if (HasPendingPaint()) {
        PaintPending();
        return true;
    }
    return false;
}

WPARAM KeyFlags(bool button) {
    auto& keys = luma::keyboard::Keyboard::Instance();
    WPARAM flags = button ? MK_LBUTTON : 0;
    if (keys.IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (keys.IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

void HandleMouse(const Input& input) {
    Model& m = Model::Get();
    HWND top = m.TopmostVisible();
    Window* t = W(top);
    if (!t) return;
    POINT p{input.x, input.y};
    // A window holding the capture gets the mouse wherever the point lies.
    HWND target = m.capture ? m.capture : HitTest(top, p);
    Window* w = W(target);
    if (!w) return;
    // Captured input skips this test, so a control that took the press still gets its release.
    // IsEnabledChain ignores the top-level window, hence the separate look at its style.
    if (!m.capture && (!IsEnabledChain(*w) || (t->style & WS_DISABLED))) return;
    RECT client = ClientRectInTopClient(*w);
    // The casts through short keep negative positions: a point at 5 over a client edge at 20 is
    // sent as -15, or 0xFFF1 in the low word.
    LPARAM at = MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x - client.left)),
                           static_cast<WORD>(static_cast<short>(p.y - client.top)));
    m.lastMouse = p;
    switch (input.mouse) {
        case MouseAction::Down:
            m.mouseDown = true;
            SendMessageW(target, WM_LBUTTONDOWN, KeyFlags(true), at);
            break;
        case MouseAction::Move:
            SendMessageW(target, WM_MOUSEMOVE, KeyFlags(m.mouseDown), at);
            break;
        case MouseAction::Up:
            m.mouseDown = false;
            SendMessageW(target, WM_LBUTTONUP, KeyFlags(false), at);
            break;
    }
}

}  // namespace

void HandleInput(const Input& input) {
    Model& m = Model::Get();
    switch (input.kind) {
        case Input::Kind::Job:
            if (input.job) input.job();
            return;
        case Input::Kind::Mouse:
            HandleMouse(input);
            return;
        case Input::Kind::Key: {
            HWND top = m.TopmostVisible();
            if (!top) return;
            auto& keys = luma::keyboard::Keyboard::Instance();
            // Handlers may ask the keyboard service for modifiers, so this input's are added to
            // those already held while the key is handled, then the former state is put back.
            bool shiftWas = keys.IsKeyDown(VK_SHIFT), altWas = keys.IsKeyDown(VK_MENU),
                 ctrlWas = keys.IsKeyDown(VK_CONTROL);
            keys.SetKeyDown(VK_SHIFT, input.shift || shiftWas);
            keys.SetKeyDown(VK_MENU, input.alt || altWas);
            keys.SetKeyDown(VK_CONTROL, input.ctrl || ctrlWas);
            DialogKey(top, input.vk, input.shift, input.alt, input.ctrl);
            keys.SetKeyDown(VK_SHIFT, shiftWas);
            keys.SetKeyDown(VK_MENU, altWas);
            keys.SetKeyDown(VK_CONTROL, ctrlWas);
            return;
        }
        case Input::Kind::Char: {
            HWND top = m.TopmostVisible();
            if (top) DialogChar(top, input.ch);
            return;
        }
    }
}

// Handlers may queue more work, which is handled too; the input source is not asked for any.
void DrainQueues() {
    while (Step()) {
    }
}

void RunModalLoop(HWND window, const std::function<bool()>& done) {
    Model& m = Model::Get();
    ++m.loopDepth;
    // Counts the Escapes sent by this loop and is never set back, even if input arrives in
    // between.
    int refusals = 0;
    while (!done()) {
        if (Step()) continue;
        bool more = false;
        // The local shared_ptr keeps the source alive through Idle, even if it is replaced during
        // the call.
        if (auto source = m.source) {
            m.inIdle = true;
            more = source->Idle();
            m.inIdle = false;
        }
        // Idle may itself have closed the window, and then no Escape must be sent.
        if (done()) break;
        if (more) continue;
        // The first two dry rounds send Escape; the third forces the window shut. If even that
        // doesn't satisfy done, the window is marked as ended with IDCANCEL, and the loop leaves
        // regardless.
        if (refusals >= 2) {
            ForceClose(window);
            DrainQueues();
            if (!done()) {
                if (Window* w = W(window)) {
                    w->ending = true;
                    w->endResult = IDCANCEL;
                }
            }
            break;
        }
        ++refusals;
        DialogKey(window, VK_ESCAPE, false, false);
    }
    --m.loopDepth;
    // Nested loops share the source, so it hears of the end only when the outermost one leaves.
    if (m.loopDepth == 0)
        if (auto source = m.source) source->Stopped();
}

bool InModalLoop() { return Model::Get().loopDepth > 0; }

// The calling thread becomes the UI thread, even when the source is null; message boxes asked for
// on another thread are then declined by PresentMessageBox.
void SetInputSource(std::shared_ptr<InputSource> source) {
    Model::Get().uiThread = std::this_thread::get_id();
    Model::Get().source = std::move(source);
}
std::shared_ptr<InputSource> CurrentInputSource() { return Model::Get().source; }
InputSource::~InputSource() = default;

}  // namespace luma::windows
