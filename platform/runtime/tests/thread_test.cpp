/*
 * Checks the life of a thread from creation to exit code, and that a group of threads produces the
 * same timed trace on repeated runs. The single-thread tests compare what the handle functions
 * report with the thread service's snapshot. The group test runs a pacer, a worker and a watcher
 * that log into a shared Trace, and compares the sorted lines with a list computed from the
 * periods alone. This works because virtual time stands still while a participant runs.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "platform/error.h"
#include "runtime_test_support.h"

namespace {

using luma::testing::Event;
using luma::threads::Threads;

class ThreadTest : public luma::testing::VirtualClockTest {};

TEST_F(ThreadTest, ExitCodeAndIdentity) {
    struct Seen {
        DWORD id = 0;
    } seen;
    DWORD id = 0;
    HANDLE thread = CreateThread(
        nullptr, 16 * 1024,
        [](LPVOID p) -> DWORD {
            static_cast<Seen*>(p)->id = GetCurrentThreadId();
            // Keeps the thread alive until the main thread blocks: the 50 ms cannot pass while the
            // test runs, so the first exit code query reliably finds it active.
            Sleep(50);
            return 42;
        },
        &seen, 0, &id);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(seen.id, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
    EXPECT_TRUE(CloseHandle(thread));
    // The handle was given back by the first close, so the second must fail.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ThreadTest, PrioritiesAreRecordedAndReported) {
    Event release(true, false);
    HANDLE thread = CreateThread(
        nullptr, 16 * 1024,
        [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); },
        release.get(), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_LOWEST);
    // 7 lies between the highest ordinary priority and the time-critical one and is not a valid
    // level.
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The record outlives the handle, as the status thread's does once its handle is released.
    DWORD id = 0;
    // The thread is found by its priority: the main thread was not made by CreateThread and is not
    // in the snapshot.
    for (const auto& info : Threads::Instance().Snapshot())
        if (info.priority == THREAD_PRIORITY_LOWEST && info.running) id = info.id;
    EXPECT_NE(id, 0u);
    CloseHandle(thread);
    SetEvent(release.get());
    // The handle is closed already, so the end of the thread can be awaited only through the
    // service.
    ASSERT_TRUE(Threads::Instance().WaitForAll(INFINITE));
    auto snapshot = Threads::Instance().Snapshot();
    auto it = std::find_if(snapshot.begin(), snapshot.end(),
                           [&](const auto& info) { return info.id == id; });
    ASSERT_NE(it, snapshot.end());
    EXPECT_FALSE(it->running);
    // This is the requested size, even if the thread was given a larger stack.
    EXPECT_EQ(it->stackSize, 16u * 1024);
    EXPECT_EQ(it->exitCode, WAIT_OBJECT_0);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(ThreadTest, BadArgumentsFail) {
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD code = 0;
    // The handle is valid but belongs to an event, and it must be refused just like a bad one.
    EXPECT_FALSE(GetExitCodeThread(event, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    CloseHandle(event);
}

// Three threads that meet only through sleeps, events and a lock: a pacer
// that rings every 700 ms, a worker that answers each ring 100 ms later, and
// a watcher that waits for the answers with a 250 ms time-out.
struct Trace {
    // Guards lines, which the three threads append to. The other members are set before the
    // threads start and do not change while they run.
    CRITICAL_SECTION lock;
    std::vector<std::tuple<ULONGLONG, std::string>> lines;
    HANDLE ring = nullptr;    // auto-reset
    HANDLE answer = nullptr;  // auto-reset
    HANDLE stop = nullptr;    // manual-reset
    ULONGLONG start = 0;

    void Log(const std::string& what) {
        EnterCriticalSection(&lock);
        lines.emplace_back(GetTickCount64() - start, what);
        LeaveCriticalSection(&lock);
    }
};

// Rings at 700, 1400, 2100 and 2800 ms after the start.
DWORD Pacer(LPVOID p) {
    auto* t = static_cast<Trace*>(p);
    for (int i = 0; i < 4; ++i) {
        Sleep(700);
        t->Log("ring");
        SetEvent(t->ring);
    }
    return 0;
}

// Answers at 800, 1500, 2200 and 2900. It is waiting again well before the next ring, so the
// auto-reset event never merges two rings into one.
DWORD Worker(LPVOID p) {
    auto* t = static_cast<Trace*>(p);
    for (int i = 0; i < 4; ++i) {
        if (WaitForSingleObject(t->ring, INFINITE) != WAIT_OBJECT_0) return 1;
        Sleep(100);
        t->Log("answer");
        SetEvent(t->answer);
    }
    // Comes in the same millisecond as the last answer, since the clock cannot move while this
    // thread runs. The watcher therefore leaves without another quiet line.
    SetEvent(t->stop);
    return 0;
}

DWORD Watcher(LPVOID p) {
    auto* t = static_cast<Trace*>(p);
    // The answer first: when both are set, the last answer is still heard.
    HANDLE both[2] = {t->answer, t->stop};
    for (;;) {
        // The 250 ms start anew with each wait, so quiet lines are counted from the last line the
        // watcher wrote. After the answer at 800 they fall at 1050 and 1300, and the next answer
        // at 1500 comes before 1550.
        DWORD r = WaitForMultipleObjects(2, both, FALSE, 250);
        if (r == WAIT_OBJECT_0 + 1) return 0;
        t->Log(r == WAIT_TIMEOUT ? "quiet" : "heard");
    }
}

std::vector<std::tuple<ULONGLONG, std::string>> RunThreeThreads() {
    Trace trace;
    InitializeCriticalSection(&trace.lock);
    trace.ring = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    trace.answer = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    trace.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    trace.start = GetTickCount64();
    HANDLE threads[3] = {CreateThread(nullptr, 0, Watcher, &trace, 0, nullptr),
                         CreateThread(nullptr, 0, Worker, &trace, 0, nullptr),
                         CreateThread(nullptr, 0, Pacer, &trace, 0, nullptr)};
    // The trace is on this function's stack, so the threads must have ended before its events and
    // lock are released.
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : threads) CloseHandle(h);
    CloseHandle(trace.ring);
    CloseHandle(trace.answer);
    CloseHandle(trace.stop);
    DeleteCriticalSection(&trace.lock);
    // Lines of the same millisecond come from different threads in either order.
    std::sort(trace.lines.begin(), trace.lines.end());
    return trace.lines;
}

TEST_F(ThreadTest, SeveralThreadsRunTheSameWayEveryTime) {
    std::vector<std::tuple<ULONGLONG, std::string>> expected;
    ULONGLONG quietAt = 0;
    // Replays the watcher by arithmetic. The first round gives quiet lines at 250, 500 and 750,
    // then the ring at 700 and the answer at 800; each later round adds two quiet lines.
    for (int i = 1; i <= 4; ++i) {
        ULONGLONG ring = 700u * i, answer = ring + 100;
        while (quietAt + 250 <= answer) {
            quietAt += 250;
            if (quietAt == answer)
                break;  // the answer is seen at the same moment the time-out ends
            expected.emplace_back(quietAt, "quiet");
        }
        expected.emplace_back(ring, "ring");
        expected.emplace_back(answer, "answer");
        expected.emplace_back(answer, "heard");
        // Hearing the answer restarts the watcher's time-out, so the next round counts from here.
        quietAt = answer;
    }
    std::sort(expected.begin(), expected.end());
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(RunThreeThreads(), expected);
    // The last ring at 2800 plus the worker's 100 ms make 2900; the threads' end adds no time.
    EXPECT_EQ(GetTickCount64() - before, 2900u);
    // The clock is not reset between runs, but the times in a trace are relative to its own start,
    // so the same list fits each run.
    for (int run = 0; run < 20; ++run) ASSERT_EQ(RunThreeThreads(), expected) << "run " << run;
}

}  // namespace
