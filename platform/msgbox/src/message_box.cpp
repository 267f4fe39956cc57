#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/msgbox.h"
#include "platform/services/message_box_service.h"
#include "platform/thread.h"

namespace luma::msgbox {
namespace {

struct State {
    mutable std::mutex mutex;
    std::atomic<int> open{0};  // boxes waiting for their answer
    std::shared_ptr<Responder> responder;
    std::vector<MessageBoxRecord> shown;
    std::function<void(const MessageBoxRecord&)> listener;
};

State& Boxes() {
    static State* state = new State;  // boxes may be shown by threads still running at exit
    return *state;
}

}  // namespace

// An empty list means that the style has no known button set, which MessageBoxW reports as an
// invalid parameter.
std::vector<int> ButtonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
        case MB_OK:
            return {IDOK};
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        case MB_CANCELTRYCONTINUE:
            return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
        default:
            return {};
    }
}

int CloseAnswerOf(UINT style) {
    auto buttons = ButtonsOf(style);
    // Cancel wins wherever it is offered, so the switch below only sees styles without it.
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
    switch (style & MB_TYPEMASK) {
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
    }
}

Responder::~Responder() = default;

ScriptedResponder::ScriptedResponder(int defaultAnswer) : default_(defaultAnswer) {}

void ScriptedResponder::Push(int answer) {
    // Several threads may be inside Answer at once, since MessageBoxW calls it with no lock held,
    // so the queue needs its own.
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedResponder::SetDefault(int answer) {
    std::lock_guard lock(mutex_);
    default_ = answer;
}

std::size_t ScriptedResponder::Pending() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

int ScriptedResponder::Answer(const MessageBoxRecord&) {
    std::lock_guard lock(mutex_);
    // The default is not used up: it answers every box once the queue is empty.
    if (answers_.empty()) return default_;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

FunctionResponder::FunctionResponder(std::function<int(const MessageBoxRecord&)> answer)
    : answer_(std::move(answer)) {}

int FunctionResponder::Answer(const MessageBoxRecord& box) {
    // Calling an empty std::function would throw, so the box is closed instead.
    return answer_ ? answer_(box) : CloseAnswerOf(box.style);
}

MessageBoxes& MessageBoxes::Instance() {
    static MessageBoxes* boxes = new MessageBoxes;
    return *boxes;
}

void MessageBoxes::SetResponder(std::shared_ptr<Responder> responder) {
    std::lock_guard lock(Boxes().mutex);
    // A box already being answered holds its own reference to the old responder and finishes with
    // it.
    Boxes().responder = std::move(responder);
}

std::shared_ptr<Responder> MessageBoxes::CurrentResponder() const {
    std::lock_guard lock(Boxes().mutex);
    // Made on first need, so the terminal is not opened while another responder is set. The lock
    // keeps two threads from making one each.
    if (!Boxes().responder) Boxes().responder = std::make_shared<TerminalResponder>();
    return Boxes().responder;
}

std::vector<MessageBoxRecord> MessageBoxes::Shown() const {
    std::lock_guard lock(Boxes().mutex);
    return Boxes().shown;
}

void MessageBoxes::ClearShown() {
    std::lock_guard lock(Boxes().mutex);
    Boxes().shown.clear();
}

void MessageBoxes::SetListener(std::function<void(const MessageBoxRecord&)> listener) {
    std::lock_guard lock(Boxes().mutex);
    Boxes().listener = std::move(listener);
}

bool MessageBoxes::AnyOpen() const { return Boxes().open.load() > 0; }

}  // namespace luma::msgbox

namespace luma::windows {
// The window model shows the box as a window when a dialog runs on this
// thread (platform/windows); false leaves the box to the responder.
bool PresentMessageBox(const luma::msgbox::MessageBoxRecord& record, int* answer);
}  // namespace luma::windows

LUMA_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    using namespace luma::msgbox;
    auto buttons = ButtonsOf(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    MessageBoxRecord box;
    box.text = text ? std::u16string(text) : std::u16string();
    box.caption = caption ? std::u16string(caption) : std::u16string(u"Error");
    box.style = type;
    box.owner = owner;
    box.threadId = GetCurrentThreadId();
    box.tick = GetTickCount64();

    int answer = 0;
    bool windowed = false;
    ++Boxes().open;
    try {
        windowed = luma::windows::PresentMessageBox(box, &answer);
    } catch (...) {
        windowed = true;
        answer = CloseAnswerOf(type);
    }
    if (!windowed) {
        auto responder = MessageBoxes::Instance().CurrentResponder();
        try {
            answer = responder->Answer(box);
        } catch (...) {
            answer = CloseAnswerOf(type);
        }
    }
    --Boxes().open;
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        answer = CloseAnswerOf(type);
    box.answer = answer;

    std::function<void(const MessageBoxRecord&)> listener;
    {
        std::lock_guard lock(Boxes().mutex);
        Boxes().shown.push_back(box);
        listener = Boxes().listener;
    }
    if (listener) {
        try {
            listener(box);
        } catch (...) {
        }
    }
    return answer;
}
