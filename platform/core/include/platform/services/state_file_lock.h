// One change at a time to a file of the state folder, also between
// processes: a change reads the file as it is on disk, changes what it owns
// and writes it back while holding an flock on "<file>.lock" beside it. The
// lock file is never removed (removing it would let two holders lock two
// different files); it holds no data.
#pragma once

#include <filesystem>
#include <string>

namespace luma {

class StateFileLock {
  public:
    // Blocks until the lock is held, or fails (Held() false, Error() names
    // the file and the reason) when the lock file can be neither made nor opened.
    explicit StateFileLock(const std::filesystem::path& file);
    ~StateFileLock();
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace luma
