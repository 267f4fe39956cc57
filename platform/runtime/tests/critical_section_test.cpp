/*
 * Checks critical sections for re-entry, for exclusion between threads and for their effect on the
 * virtual clock, and then the return values of the interlocked functions. The threaded tests share
 * a section on the test's stack with threads made by CreateThread, so they wait for those threads
 * before deleting it.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/thread.h"
#include "runtime_test_support.h"

namespace {

using luma::testing::Event;

class CriticalSectionTest : public luma::testing::VirtualClockTest {};

TEST_F(CriticalSectionTest, OwnerMayEnterAgain) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // For the owner a try counts as one more entry: two enters and this try make 3, and the
    // section is free only after three leaves.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(section.RecursionCount, 3);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_EQ(section.RecursionCount, 0);
    EXPECT_EQ(section.OwningThread, nullptr);
    DeleteCriticalSection(&section);
}

// What the holding thread needs from the test. The pointer refers to the test's own section, and
// holdFor is in milliseconds.
struct Holder {
    CRITICAL_SECTION* section;
    HANDLE holding;
    DWORD holdFor;
};

DWORD HoldAndSleep(LPVOID p) {
    auto* h = static_cast<Holder*>(p);
    EnterCriticalSection(h->section);
    // Set only after the section is entered, so a test that has seen the event knows the section
    // is taken.
    SetEvent(h->holding);
    Sleep(h->holdFor);  // the lock stays held while the owner sleeps, as the port monitor's does
    LeaveCriticalSection(h->section);
    return 0;
}

// A contended enter must count as blocked for the virtual clock. If the main thread looked as if
// it were running, the owner's sleep of 5000 ms would never end and neither would this test.
TEST_F(CriticalSectionTest, WaiterBehindASleepingOwnerLetsTimePass) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    Event holding(true, false);
    Holder holder{&section, holding.get(), 5000};
    HANDLE thread = CreateThread(nullptr, 0, HoldAndSleep, &holder, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(holding.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(TryEnterCriticalSection(&section));
    // Both threads are blocked now, so time jumps to the end of the owner's sleep, and the section
    // is gained at exactly 5000.
    EnterCriticalSection(&section);
    EXPECT_EQ(Elapsed(), 5000u);
    LeaveCriticalSection(&section);
    // The owner may still be inside its leave call when the main thread gets the section, so it
    // has to end before the section is deleted.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    DeleteCriticalSection(&section);
}

struct Counter {
    CRITICAL_SECTION section;
    long long plain = 0;  // changed only under the section
    LONG volatile interlocked = 0;
};

// The section is entered twice per round, so the inner leave must keep it held while other threads
// compete for it.
DWORD Count(LPVOID p) {
    auto* c = static_cast<Counter*>(p);
    for (int i = 0; i < 5000; ++i) {
        EnterCriticalSection(&c->section);
        EnterCriticalSection(&c->section);
        // A plain increment is a read and a write; without exclusion two threads could read the
        // same value and one count would be lost.
        ++c->plain;
        LeaveCriticalSection(&c->section);
        LeaveCriticalSection(&c->section);
        InterlockedIncrement(&c->interlocked);
    }
    return 0;
}

TEST_F(CriticalSectionTest, ExcludesOtherThreads) {
    Counter counter;
    InitializeCriticalSection(&counter.section);
    HANDLE threads[4];
    for (HANDLE& h : threads) h = CreateThread(nullptr, 0, Count, &counter, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : threads) CloseHandle(h);
    // Four threads with 5000 rounds each give 20000; a smaller number means that increments
    // overlapped.
    EXPECT_EQ(counter.plain, 20000);
    EXPECT_EQ(ReadAcquire(&counter.interlocked), 20000);
    DeleteCriticalSection(&counter.section);
}

// The or, and, xor, exchange and exchange-add calls return the value from before the change, while
// increment and decrement return the new one.
TEST(InterlockedTest, ReturnValuesFollowThePlatform) {
    LONG volatile word = 0x0F;
    // The bits run 0x0F, then 0x3F with 0x30 added, 0x3E with bit 0 cleared and 0x3C with bit 1
    // flipped. Each call returns the value before its own step.
    EXPECT_EQ(InterlockedOr(&word, 0x30), 0x0F);
    EXPECT_EQ(word, 0x3F);
    EXPECT_EQ(InterlockedAnd(&word, ~0x01), 0x3F);
    EXPECT_EQ(word, 0x3E);
    EXPECT_EQ(InterlockedXor(&word, 0x02), 0x3E);
    EXPECT_EQ(word, 0x3C);
    EXPECT_EQ(InterlockedExchange(&word, 7), 0x3C);
    // The last argument is the comparand: 7 is not 8, so the word stays 7. The result alone tells
    // whether the exchange took place.
    EXPECT_EQ(InterlockedCompareExchange(&word, 9, 8), 7)
        << "no exchange when the comparand differs";
    EXPECT_EQ(word, 7);
    EXPECT_EQ(InterlockedCompareExchange(&word, 9, 7), 7);
    EXPECT_EQ(word, 9);
    EXPECT_EQ(InterlockedIncrement(&word), 10);
    EXPECT_EQ(InterlockedDecrement(&word), 9);
    // Returns the old 9 and leaves 9 + 5 = 14 in the word.
    EXPECT_EQ(InterlockedExchangeAdd(&word, 5), 9);
    EXPECT_EQ(ReadAcquire(&word), 14);
    WriteRelease(&word, static_cast<LONG>(0x80000000u));
    EXPECT_EQ(InterlockedOr(&word, 1), static_cast<LONG>(0x80000000u))
        << "the sign bit is a flag like any other";
    EXPECT_EQ(word, static_cast<LONG>(0x80000001u));
}

}  // namespace
