// For as long as it lives, this process cannot write a file past `bytes`:
// such a write fails with EFBIG, as a write to a full disk fails, without
// needing a disk to fill.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace luma::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*signal_)(int) = SIG_DFL;
};

}  // namespace luma::testing
