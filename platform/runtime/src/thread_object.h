// The kernel object behind a thread handle.
#pragma once

#include <memory>

#include "scheduler.h"

namespace luma::kernel {

inline const HANDLE kCurrentThreadPseudoHandle =
    reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

}  // namespace luma::kernel

namespace luma::runtime {

class ThreadObject : public Waitable {
  public:
    explicit ThreadObject(std::shared_ptr<ThreadRecord> record) : record_(std::move(record)) {}
    bool IsSignaled(const ThreadRecord&) const override {
        return record_->created && !record_->running;
    }
    const std::shared_ptr<ThreadRecord>& Record() const { return record_; }

  private:
    std::shared_ptr<ThreadRecord> record_;
};

// The record behind a thread handle or the pseudo handle; null when the
// handle is not a thread.
std::shared_ptr<ThreadRecord> FindThread(HANDLE handle);

}  // namespace luma::runtime
