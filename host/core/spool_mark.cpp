#include "host/core/spool_mark.h"

#include <string>

#include "error/error.h"
#include "platform/error.h"
#include "platform/handle.h"
#include "platform/sync.h"

namespace luma::host {

SpoolMark::SpoolMark() : changed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (!changed_)
        throw Error::System("cannot make the spool file's event (error " +
                            std::to_string(GetLastError()) + ")");
}

SpoolMark::~SpoolMark() { CloseHandle(changed_); }

void SpoolMark::Advance(std::uint64_t bytes) {
    marked_.store(bytes, std::memory_order_release);
    SetEvent(changed_);
}

void SpoolMark::End() {
    ended_.store(true, std::memory_order_release);
    SetEvent(changed_);
}

void SpoolMark::Stop() {
    stopped_.store(true, std::memory_order_release);
    SetEvent(changed_);
}

std::uint64_t SpoolMark::WaitPast(std::uint64_t offset) {
    // A change between the look and the wait leaves the event set, so the
    // wait returns at once: no change is missed.
    for (;;) {
        if (stopped_.load(std::memory_order_acquire))
            throw Error::Cancelled("the job was cancelled");
        // Ended is read first: a mark that has ended has all its bytes.
        const bool ended = ended_.load(std::memory_order_acquire);
        const std::uint64_t marked = Marked();
        if (marked > offset || ended) return marked;
        WaitForSingleObject(changed_, INFINITE);
    }
}

}  // namespace luma::host
