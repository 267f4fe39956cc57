// Waiting and locking: events, waits with time-outs, critical sections and
// the interlocked operations on 32-bit words.
//
// Every wait runs on the selected clock (services/clock_service.h), so a
// time-out of minutes passes at once on the virtual clock when nothing else
// can happen first.
#pragma once

#include "platform/handle.h"
#include "platform/types.h"

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Events. A name is accepted and ignored: every event is private to its creator.
LUMA_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                             LPCWSTR name);
LUMA_API BOOL SetEvent(HANDLE event);
LUMA_API BOOL ResetEvent(HANDLE event);

// Thread and event handles can be waited on. An auto-reset event that ends a
// wait is reset by it (one waiter per SetEvent). WAIT_FAILED with
// ERROR_INVALID_HANDLE for anything else.
LUMA_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// WAIT_OBJECT_0 + index of the first signalled object, or, with waitAll, once
// all are signalled at the same moment.
LUMA_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                      DWORD milliseconds);

// A re-entrant lock owned by one thread. The fields keep the platform's order
// and 64-bit sizes; the first one holds the lock's state and the others are
// kept up to date for a reader in a debugger only.
struct CRITICAL_SECTION {
    PVOID DebugInfo;
    LONG LockCount;
    LONG RecursionCount;
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

LUMA_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
LUMA_API void EnterCriticalSection(LPCRITICAL_SECTION section);
LUMA_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
LUMA_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
LUMA_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Interlocked operations: one atomic read-modify-write of the word, fully
// ordered. Or, And, Exchange and CompareExchange return the value before the
// change; Increment and Decrement return the value after it.
inline LONG InterlockedOr(LONG volatile* target, LONG value) {
    return __atomic_fetch_or(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedAnd(LONG volatile* target, LONG value) {
    return __atomic_fetch_and(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedXor(LONG volatile* target, LONG value) {
    return __atomic_fetch_xor(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONG InterlockedIncrement(LONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
// Reading and writing a word that other threads change with the operations
// above, without a torn or unordered access.
inline LONG ReadAcquire(LONG const volatile* source) {
    return __atomic_load_n(source, __ATOMIC_ACQUIRE);
}
inline void WriteRelease(LONG volatile* destination, LONG value) {
    __atomic_store_n(destination, value, __ATOMIC_RELEASE);
}
