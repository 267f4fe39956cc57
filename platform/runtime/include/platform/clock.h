// Time as the driver sees it: a millisecond tick and sleeps.
//
// The tick runs on the clock the host selected (services/clock_service.h):
// the machine's monotonic clock, or a virtual clock under which a sleep ends
// as soon as every other thread of the platform is waiting too.
#pragma once

#include "platform/types.h"

// Milliseconds since the clock started, in 32 bits: it wraps after about 49.7
// days (on the virtual clock wherever the test put its start). Compare ticks by
// their unsigned difference, never by their order.
LUMA_API DWORD GetTickCount();
// The same clock in 64 bits; does not wrap.
LUMA_API ULONGLONG GetTickCount64();
// Suspends the calling thread for at least `milliseconds`. Sleep(0) gives up
// the rest of the time slice; INFINITE never returns.
LUMA_API void Sleep(DWORD milliseconds);
