#include "LangMonitor/status_thread.h"

#include <atomic>

#include "LangMonitor/job_list.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_status.h"
#include "LangMonitor/status_poll.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kNoJobPause = 1000;
inline constexpr DWORD kIdleWake = 30000;
inline constexpr DWORD kNoStatusPause = 2000;
inline constexpr DWORD kLeavingThreadPause = 200;

std::atomic<ThreadCreator> g_creator{nullptr};

// Step of the loop that decides, under the monitor lock, whether the thread
// goes on. When it ends it takes the job list with it in the same step, so a
// job that a new StartDocPort links afterwards is never ended by this thread.
bool KeepRunning(LangPort* port, LangJob*& endedJobs) {
    MonitorLockGuard lock;
    if (port->flags.Has(kPortThreadRun)) return true;
    if (port->flags.Has(kPortJobActive)) {
        port->flags.Set(kPortThreadRun);
        return true;
    }
    port->threadLife.store(ThreadLife::Leaving);
    endedJobs = std::exchange(port->jobs, nullptr);
    return false;
}

LangJob* RunStatusLoop(LangPort* port, HANDLE wake) {
    LangJob* endedJobs = nullptr;
    while (KeepRunning(port, endedJobs)) {
        if (!port->flags.Has(kPortStatusCapable)) {
            Sleep(kNoStatusPause);
            port->flags.Clear(kPortThreadRun);
            continue;
        }
        JobRef job = NewestJob(port);
        if (!job) {
            Sleep(kNoJobPause);
            continue;
        }
        if (job->flags.Has(kJobThreadWaiting)) PollStatus(port);
        if (port->flags.Has(kPortJobActive)) {
            job->flags.Set(kJobThreadWaiting);
            WaitForSingleObject(wake, INFINITE);
        } else {
            WaitForSingleObject(wake, kIdleWake);
        }
    }
    return endedJobs;
}

DWORD StatusThread(LPVOID parameter) {
    auto* port = static_cast<LangPort*>(parameter);
    SetEvent(port->portReady);
    HANDLE wake = port->threadWake.load();
    HANDLE done = nullptr;
    {
        MonitorLockGuard lock;
        if (!port->flags.Has(kPortStatusCapable)) port->threadLife.store(ThreadLife::Leaving);
    }
    if (port->threadLife.load() == ThreadLife::Running) {
        done = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        if (!done) {
            MonitorLockGuard lock;
            port->threadLife.store(ThreadLife::Leaving);
        }
    }
    if (done) {
        port->statusDone.store(done);
        port->flags.Set(kPortThreadActive);
        LangJob* endedJobs = RunStatusLoop(port, wake);
        port->flags.Clear(kPortThreadActive);
        if (port->portStatus.load() != 0 || port->flags.Has(kPortNotConnectedShown)) {
            port->portStatus.store(0);
            port->flags.Clear(kPortNotConnectedShown);
            ClearPortStatus(port);
        }
        ReportEndedJobs(endedJobs);
    }
    // The events are forgotten before they are closed: whoever wakes the
    // thread reads threadWake under the monitor lock and finds either an open
    // event or none.
    port->statusDone.store(nullptr);
    {
        MonitorLockGuard lock;
        port->threadWake.store(nullptr);
    }
    if (done) CloseHandle(done);
    if (wake) CloseHandle(wake);
    port->flags.Clear(kPortThreadRun | kPortThreadActive);
    MonitorLockGuard lock;
    port->threadLife.store(ThreadLife::None);
    return 0;
}

}  // namespace

void SetThreadCreator(ThreadCreator creator) { g_creator.store(creator); }

bool WakeStatusThread(LangPort* port) {
    MonitorLockGuard lock;
    HANDLE wake = port->threadWake.load();
    return wake && SetEvent(wake);
}

bool StatusThreadGone(LangPort* port) {
    MonitorLockGuard lock;
    return port->threadLife.load() == ThreadLife::None;
}

bool StartStatusThread(LangPort* port) {
    // A live thread that has not decided to end serves on once ThreadRun is
    // set; one that is ending is waited for, so that two never share a port.
    for (;;) {
        {
            MonitorLockGuard lock;
            ThreadLife life = port->threadLife.load();
            if (life == ThreadLife::Running) {
                port->flags.Set(kPortThreadRun);
                return true;
            }
            if (life == ThreadLife::None) {
                port->flags.Set(kPortThreadRun);
                port->threadLife.store(ThreadLife::Running);
                break;
            }
        }
        Sleep(kLeavingThreadPause);
    }
    WaitForSingleObject(port->portReady, INFINITE);
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = nullptr;
    if (wake) {
        port->threadWake.store(wake);
        ThreadCreator creator = g_creator.load();
        thread = (creator ? creator : &CreateThread)(nullptr, kStatusThreadStack, &StatusThread,
                                                     port, 0, nullptr);
    }
    if (!thread) {
        if (wake) CloseHandle(wake);
        port->flags.Clear(kPortThreadRun);
        {
            MonitorLockGuard lock;
            port->threadWake.store(nullptr);
            port->threadLife.store(ThreadLife::None);
        }
        SetEvent(port->portReady);
        return false;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
    CloseHandle(thread);
    return true;
}

bool StopStatusThread(LangPort* port, DWORD pause, DWORD limit) {
    port->flags.Clear(kPortThreadRun);
    WakeStatusThread(port);
    const DWORD start = GetTickCount();
    while (!StatusThreadGone(port)) {
        if (limit != INFINITE && static_cast<DWORD>(GetTickCount() - start) > limit) return false;
        Sleep(pause);
    }
    return true;
}

}  // namespace luma::langmon
