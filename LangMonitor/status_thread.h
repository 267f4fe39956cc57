// The status thread of a port: it runs one status poll each time the waiting
// logic wakes it, and when it ends it clears the port status and reports the
// jobs still listed as printed.
#pragma once

#include "LangMonitor/lang_port.h"
#include "platform/thread.h"

namespace luma::langmon {

inline constexpr SIZE_T kStatusThreadStack = 16 * 1024;

// Starts the port's status thread (or keeps a live one running): false when
// the event or the thread cannot be created.
bool StartStatusThread(LangPort* port);

// True once no status thread of the port is alive.
bool StatusThreadGone(LangPort* port);
// Sets the thread's wake event, read under the monitor lock; false without a thread.
bool WakeStatusThread(LangPort* port);

// Wakes the thread so that it sees ThreadRun cleared, and waits (checking
// every `pause` ms) until it has gone or `limit` ms have passed (INFINITE:
// no limit). False when the time ran out first.
bool StopStatusThread(LangPort* port, DWORD pause, DWORD limit);

// Seam for tests: how threads are created (null: CreateThread).
using ThreadCreator = HANDLE (*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                 DWORD, LPDWORD);
void SetThreadCreator(ThreadCreator creator);

}  // namespace luma::langmon
