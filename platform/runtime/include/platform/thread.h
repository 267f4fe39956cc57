// Threads: each one created here takes part in the clock's rule (a virtual
// clock moves only while every such thread waits).
#pragma once

#include "platform/handle.h"
#include "platform/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

// The stack size is a request: the platform never gives less than it needs
// itself. CREATE_SUSPENDED is not offered (ERROR_INVALID_PARAMETER).
// The handle can be waited on; it is signalled when the thread has ended.
LUMA_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize,
                             LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                             LPDWORD threadId);
// The pseudo handle of the calling thread; needs no CloseHandle.
LUMA_API HANDLE GetCurrentThread();
LUMA_API DWORD GetCurrentThreadId();
// Priorities are recorded and reported; the scheduler of this system is not asked.
LUMA_API BOOL SetThreadPriority(HANDLE thread, int priority);
LUMA_API int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the value its start routine returned.
LUMA_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
