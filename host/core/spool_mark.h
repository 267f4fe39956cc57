// How far a spool file that is still being written may be read. The job's
// thread moves the mark on as each page is whole in the file and ends it
// with the document; the delivery's thread waits for it. The wait is the
// platform's, so that on the virtual clock a delivery waiting for the next
// page counts as blocked, as a spooler's despooler waits for its job.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/types.h"

namespace luma::host {

class SpoolMark {
  public:
    // Throws luma::Error (System) when the platform gives no event.
    SpoolMark();
    ~SpoolMark();
    SpoolMark(const SpoolMark&) = delete;
    SpoolMark& operator=(const SpoolMark&) = delete;

    // The writer: the first `bytes` bytes are in the file, whole.
    void Advance(std::uint64_t bytes);
    // The writer: no byte follows those marked.
    void End();
    // From any thread: the reader stops where it is (a job cancelled or
    // given up), also when it waits.
    void Stop();

    // The reader (one at a time): waits until more than `offset` bytes are
    // marked or the mark has ended, and returns the bytes marked. Throws
    // luma::Error (Cancelled) once stopped.
    std::uint64_t WaitPast(std::uint64_t offset);
    std::uint64_t Marked() const { return marked_.load(std::memory_order_acquire); }

  private:
    std::atomic<std::uint64_t> marked_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> stopped_{false};
    HANDLE changed_;  // auto-reset: set after each change, taken by the reader's wait
};

}  // namespace luma::host
