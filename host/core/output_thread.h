// A job stream written on a thread of its own (`lumetra render`): the
// plug-in's lines are gathered in blocks, which the thread writes while the
// next ones are rendered, and while it has nothing to write it reserves the
// file's room for what is still to come (Expect): on tmpfs, allocating the
// file's pages costs more than copying the bytes into them, and a page is
// reserved while its photo still decodes. The file is an OutputFile: beside
// its name and renamed over it when whole, or straight into a FIFO, a device
// or standard output (nothing reserved then).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/core/output_file.h"

namespace luma::host {

class OutputThread {
  public:
    // Throws luma::Error naming the file when it cannot be opened.
    explicit OutputThread(std::filesystem::path target);
    ~OutputThread();  // without Commit(): abandoned
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    // Copies the bytes; false once a write has failed (Error() says why).
    // Waits while the thread has all its blocks to write.
    bool Write(const void* data, std::size_t size);
    // The file will be about `bytes` long in all: the thread reserves room
    // up to there while it waits. Less is fine; room not taken is given back.
    void Expect(std::uint64_t bytes);
    // Writes out the rest, then commits the file (OutputFile::Commit).
    // Throws luma::Error naming the file and the reason.
    void Commit();
    // Gives up: nothing more is written, the part is removed.
    void Abandon();

    std::uint64_t Bytes() const { return bytes_; }
    std::string Error() const;

  private:
    struct Block {
        std::uint8_t* data = nullptr;
        std::size_t used = 0;
    };
    void Run();
    // Hands the filling block to the thread and takes a free one.
    bool Hand();
    void Stop(bool abandon);

    OutputFile file_;
    std::uint8_t* memory_;
    Block filling_;
    std::uint64_t bytes_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> full_;
    std::vector<Block> free_;
    std::uint64_t expected_ = 0;
    std::uint64_t reserved_ = 0;
    bool reserving_ = true;
    bool stopping_ = false;
    bool abandoned_ = false;
    std::string error_;
    std::thread thread_;
};

}  // namespace luma::host
