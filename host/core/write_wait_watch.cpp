#include "host/core/write_wait_watch.h"

#include <algorithm>
#include <mutex>

#include "platform/clock.h"
#include "platform/handle.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace luma::host {
namespace {

// The first notice: the wait that a write returning after it is shown for too.
constexpr std::uint64_t kFirstNoticeMs = 2000;

}  // namespace

struct WriteWaitWatch::State {
    std::function<void(std::uint64_t)> notice;
    std::mutex mutex;  // the fields below; held during a notice
    bool stop = false;
    std::uint64_t write = 0;  // the write going on (numbered from 1), 0: none
    std::uint64_t writes = 0;
    std::uint64_t started = 0;     // its start on the platform clock
    std::uint64_t nextNotice = 0;  // the wait of its next notice
    bool armed = false;            // the watch waits for a deadline (of this or an earlier write)
    HANDLE wake = nullptr;         // auto-reset: a write started while unarmed, or stop
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(LPVOID self) {
        static_cast<State*>(self)->Watch();
        return 0;
    }

    void Watch() {
        for (;;) {
            std::uint64_t watched = 0;
            DWORD timeout = INFINITE;
            {
                std::lock_guard lock(mutex);
                if (stop) return;
                armed = write != 0;
                if (write) {
                    watched = write;
                    const std::uint64_t due = started + nextNotice;
                    const std::uint64_t now = GetTickCount64();
                    timeout =
                        now >= due
                            ? 0
                            : static_cast<DWORD>(std::min<std::uint64_t>(due - now, INFINITE - 1));
                }
            }
            if (timeout != 0 && WaitForSingleObject(wake, timeout) != WAIT_TIMEOUT) continue;
            // A write that ends at this very moment ends unannounced in every run.
            clock::Clock::Instance().WaitUntilOthersIdle();
            std::lock_guard lock(mutex);
            if (stop) return;
            const std::uint64_t waited = GetTickCount64() - started;
            if (write != watched || waited < nextNotice) continue;
            while (nextNotice <= waited) nextNotice *= 2;
            // A person answering a printer message is not kept waiting by the printer.
            if (!msgbox::MessageBoxes::Instance().AnyOpen()) notice(waited);
        }
    }
};

WriteWaitWatch::WriteWaitWatch(std::function<void(std::uint64_t waitedMs)> notice)
    : state_(std::make_unique<State>()) {
    state_->notice = std::move(notice);
    state_->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (state_->wake)
        state_->thread = CreateThread(nullptr, 0, &State::Run, state_.get(), 0, nullptr);
}

WriteWaitWatch::~WriteWaitWatch() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    if (state_->thread) {
        SetEvent(state_->wake);
        WaitForSingleObject(state_->thread, INFINITE);
        CloseHandle(state_->thread);
    }
    if (state_->wake) CloseHandle(state_->wake);
}

// A delivery makes a thousand writes a page: the watch is woken only when it
// has no deadline. Armed for an earlier write, it wakes at that write's
// deadline, which is never later than this one's, and waits on from there;
// woken for a write that ended, it waits for the next without one. On the
// virtual clock such a deadline is a moment at which only the watch wakes:
// the others' waits end at the same ticks.
void WriteWaitWatch::WriteStarted() {
    bool wake = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->write = ++state_->writes;
        state_->started = GetTickCount64();
        state_->nextNotice = kFirstNoticeMs;
        wake = !state_->armed;
    }
    if (wake && state_->wake) SetEvent(state_->wake);
}

void WriteWaitWatch::WriteEnded() {
    std::lock_guard lock(state_->mutex);
    state_->write = 0;
}

}  // namespace luma::host
