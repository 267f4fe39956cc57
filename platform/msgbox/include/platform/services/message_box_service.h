// Who answers MessageBoxW, and the record of every box shown.
//
// Boxes may be shown from any thread at the same time; each goes to the
// responder in turn with the details of the box. The answer a responder
// gives must be one of the box's buttons; any other answer becomes what
// closing the box gives (Cancel where there is one, else OK, No or Abort).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/types.h"

namespace luma::msgbox {

struct MessageBoxRecord {
    std::u16string text;
    std::u16string caption;  // the caption shown ("Error" when none was given)
    UINT style = 0;
    HWND owner = nullptr;
    DWORD threadId = 0;      // GetCurrentThreadId of the thread that showed it
    std::uint64_t tick = 0;  // GetTickCount64 when it was shown
    int answer = 0;          // the answer MessageBoxW returned
};

// The answers a box of this style offers, in button order (MB_RETRYCANCEL: IDRETRY, IDCANCEL).
std::vector<int> ButtonsOf(UINT style);
// What closing the box without a button gives.
int CloseAnswerOf(UINT style);

class Responder {
  public:
    virtual ~Responder();
    // Called without any lock of the platform held; may block (a person).
    virtual int Answer(const MessageBoxRecord& box) = 0;
};

// Asks a person: writes the caption, the text and the buttons, reads the
// choice (first letter of a button, or its number). Without a terminal, or
// at the end of input, the box is closed (CloseAnswerOf). One box at a time.
class TerminalResponder : public Responder {
  public:
    // Talks to /dev/tty when it can be opened, else to stdin and stderr.
    TerminalResponder();
    // Talks to the given streams (tests).
    TerminalResponder(std::istream& in, std::ostream& out);
    ~TerminalResponder() override;
    int Answer(const MessageBoxRecord& box) override;

  private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
    std::mutex mutex_;
};

// Tests: answers from a queue, then the default answer; returns at once.
class ScriptedResponder : public Responder {
  public:
    explicit ScriptedResponder(int defaultAnswer = IDCANCEL);
    void Push(int answer);
    void SetDefault(int answer);
    std::size_t Pending() const;
    int Answer(const MessageBoxRecord& box) override;

  private:
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    int default_;
};

// Answers with a function (for example --on-error retry|cancel of the host).
class FunctionResponder : public Responder {
  public:
    explicit FunctionResponder(std::function<int(const MessageBoxRecord&)> answer);
    int Answer(const MessageBoxRecord& box) override;

  private:
    std::function<int(const MessageBoxRecord&)> answer_;
};

class MessageBoxes {
  public:
    static MessageBoxes& Instance();

    // Null returns to the default, a TerminalResponder.
    void SetResponder(std::shared_ptr<Responder> responder);
    std::shared_ptr<Responder> CurrentResponder() const;
    // Every box shown since the last ClearShown, in the order they were answered.
    std::vector<MessageBoxRecord> Shown() const;
    void ClearShown();
    // Sees each box as it is answered (the host shows nothing more; tests may count).
    void SetListener(std::function<void(const MessageBoxRecord&)> listener);
    // True while a box, on any thread, waits for its answer.
    bool AnyOpen() const;

  private:
    MessageBoxes() = default;
};

}  // namespace luma::msgbox
