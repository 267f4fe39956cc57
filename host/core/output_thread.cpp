/*
 * Moves file writing to a second thread by passing fixed blocks of memory between two queues. The
 * caller fills filling_ without a lock, Hand queues it in full_ and takes an empty one from free_,
 * and Run writes it and returns it. The mutex guards the queues, flags and error_, while file_
 * belongs to the thread until Stop has joined it. Commit and Abandon both stop the thread before
 * they touch the file.
 */
#include "host/core/output_thread.h"

#include <algorithm>
#include <cstring>

#include "error/error.h"
#include "host/core/pixel_memory.h"

namespace luma::host {
namespace {

// Eight blocks in one huge page: the memory is touched once, in one fault,
// and a block is one write of the size the file system takes in its stride.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
constexpr std::size_t kBlocks = 8;
// Room is reserved a step at a time, so that a block handed over meanwhile
// waits for one step at most.
constexpr std::uint64_t kReserveStep = std::uint64_t{2} << 20;

}  // namespace

OutputThread::OutputThread(std::filesystem::path target)
    : file_(std::move(target)),
      memory_(static_cast<std::uint8_t*>(AllocatePixelMemory(kBlocks * kBlockBytes))) {
    for (std::size_t i = 1; i < kBlocks; ++i) free_.push_back(Block{memory_ + i * kBlockBytes, 0});
    filling_ = Block{memory_, 0};
    try {
        thread_ = std::thread(&OutputThread::Run, this);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the memory is
        // freed here.
        FreePixelMemory(memory_, kBlocks * kBlockBytes);
        throw;
    }
}

OutputThread::~OutputThread() {
    Abandon();
    FreePixelMemory(memory_, kBlocks * kBlockBytes);
}

void OutputThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return stopping_ || !full_.empty() || (reserving_ && reserved_ < expected_);
        });
        // Queued blocks come before both stopping and reserving, so a normal stop writes them all
        // first; an abandoned one leaves them.
        if (!full_.empty() && !abandoned_) {
            Block block = full_.front();
            full_.pop_front();
            const bool written = error_.empty();
            lock.unlock();
            // After a failure blocks are no longer written but still go back to free_, or Hand
            // would wait forever.
            const bool ok = written && file_.Write(block.data, block.used);
            lock.lock();
            if (written && !ok) error_ = file_.Error();
            block.used = 0;
            free_.push_back(block);
            changed_.notify_all();
        } else if (stopping_) {
            return;
        } else {
            // For 5 MiB expected the targets are 2, 4 and 5 MiB. The first refusal ends reserving
            // for good, without counting as a write error.
            const std::uint64_t target = std::min(expected_, reserved_ + kReserveStep);
            lock.unlock();
            const bool ok = file_.Reserve(target);
            lock.lock();
            reserved_ = target;
            reserving_ = ok;
        }
    }
}

bool OutputThread::Hand() {
    std::unique_lock lock(mutex_);
    full_.push_back(filling_);
    changed_.notify_all();
    // One block is being filled and seven are queued, free or being written, so this waits only
    // when the thread is behind. An error returned here may stem from an earlier block.
    changed_.wait(lock, [this] { return !free_.empty(); });
    filling_ = free_.back();
    free_.pop_back();
    return error_.empty();
}

bool OutputThread::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t n = std::min(size, kBlockBytes - filling_.used);
        std::memcpy(filling_.data + filling_.used, bytes, n);
        filling_.used += n;
        bytes += n;
        size -= n;
        bytes_ += n;
        if (filling_.used == kBlockBytes && !Hand()) return false;
    }
    std::lock_guard lock(mutex_);
    return error_.empty();
}

void OutputThread::Expect(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    expected_ = bytes;
    changed_.notify_all();
}

void OutputThread::Stop(bool abandon) {
    {
        std::lock_guard lock(mutex_);
        // A second stop does nothing, which lets the destructor call Abandon after Commit.
        if (!thread_.joinable()) return;
        if (!abandon && filling_.used > 0) {
            full_.push_back(filling_);
            // The queue holds its own copy of the block's length, so this does not shorten what is
            // written.
            filling_.used = 0;
        }
        stopping_ = true;
        abandoned_ = abandon;
        changed_.notify_all();
    }
    thread_.join();
}

void OutputThread::Commit() {
    Stop(false);
    // The thread is gone: its failure, if any, is the file's own.
    file_.Commit();
}

void OutputThread::Abandon() {
    Stop(true);
    file_.Abandon();
}

std::string OutputThread::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace luma::host
