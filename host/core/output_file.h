// A file a verb writes for the person (a job stream, a settings record):
// written beside its name and renamed over it when complete, so that the
// name shows the old file or the whole new one, never a part; or, when the
// name is no regular file ("-" for standard output, a FIFO, a device such as
// /dev/null), or a file of the writer's own that no one looks for by its
// name (InPlace: a job's spool file), written straight into it and never
// removed or replaced. Writes go through a buffer of its own and every one
// is checked, the last at Commit().
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/atomic_file.h"

namespace luma::host {

class OutputFile {
  public:
    enum class Mode { Replace, InPlace };
    // Throws luma::Error naming the file when it cannot be opened.
    explicit OutputFile(std::filesystem::path target, Mode mode = Mode::Replace);
    ~OutputFile();  // without Commit(): the part is removed, the target untouched
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False once a write has failed; Error() says why.
    bool Write(const void* data, std::size_t size);
    // Room for `bytes` in all, asked of the file system ahead of the writes
    // (AtomicFile::Reserve); only for a file written beside its name. Only
    // advice: false when there is nothing (more) to reserve.
    bool Reserve(std::uint64_t bytes);
    // What the buffer holds is written out: a reader of the file sees all
    // that was written so far. False once a write has failed.
    bool Flush();
    // Writes out the rest, closes and (for a regular file) renames into
    // place. Throws luma::Error naming the file and the reason.
    void Commit();

    // Gives up: the part is removed at once, the target stays as it was.
    void Abandon();

    std::uint64_t Bytes() const { return bytes_; }
    std::string Error() const;

  private:
    bool Put(const void* data, std::size_t size);
    bool Drain();

    std::filesystem::path target_;
    std::unique_ptr<AtomicFile> part_;  // none when writing straight into the target
    int fd_ = -1;                       // the target's, when writing straight into it
    bool ownFd_ = false;
    int error_ = 0;
    std::uint64_t bytes_ = 0;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace luma::host
