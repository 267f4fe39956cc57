#include "portmon/monitor_lock.h"

#include "platform/sync.h"

namespace luma::portmon {
namespace {

// Lives exactly as long as the library is loaded in the process.
struct Section {
    Section() { InitializeCriticalSection(&section); }
    ~Section() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section{};
};

Section lock;

}  // namespace

MonitorLock::MonitorLock() { EnterCriticalSection(&lock.section); }
MonitorLock::~MonitorLock() { LeaveCriticalSection(&lock.section); }

}  // namespace luma::portmon
