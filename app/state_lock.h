// One server per state folder. Two servers on one folder would number their
// jobs alike in one spool folder and print each other's documents, so the
// folder is held by the server that locks `app/server.lock` (an flock, let
// go by the kernel when the process ends, however it ends); the lock file
// names the holder's process and port for the one that is refused.
#pragma once

#include <filesystem>

namespace luma::app {

class StateLock {
  public:
    // Throws luma::Error (Usage) naming the holder when another server
    // holds the folder, (System) when the lock file cannot be made.
    explicit StateLock(const std::filesystem::path& appDir);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    // Writes this process and its port into the lock file for others to read.
    void Announce(int port);

  private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace luma::app
