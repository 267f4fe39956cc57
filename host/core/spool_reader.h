// What the delivery reads a job's spool data from: pieces in order, each
// let go once the port has taken it, so that a job of many pages goes out
// in the room of a few pieces. MappedSpool reads a finished file;
// FollowedSpool follows a spool file still being written (delivering page
// n while page n+1 renders) and waits in Piece() for the writer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "host/core/mapped_file.h"

namespace luma::host {

class SpoolMark;

class SpoolReader {
  public:
    virtual ~SpoolReader() = default;
    // At most `most` bytes from `offset` on; empty once the data ends.
    // Throws luma::Error: Cancelled when the job stopped, System when the
    // data cannot be read.
    virtual std::span<const std::uint8_t> Piece(std::uint64_t offset, std::size_t most) = 0;
    // The bytes before `offset` are not read again.
    virtual void Release(std::uint64_t offset) = 0;
    // The bytes of the whole job, as far as they are known.
    virtual std::uint64_t Size() const = 0;
};

// A complete spool file or job stream, mapped read-only.
class MappedSpool : public SpoolReader {
  public:
    // Throws luma::Error (Input) when the file cannot be read.
    explicit MappedSpool(const std::filesystem::path& path) : file_(path) {}

    std::span<const std::uint8_t> Piece(std::uint64_t offset, std::size_t most) override;
    void Release(std::uint64_t offset) override { released_ = file_.Release(released_, offset); }
    std::uint64_t Size() const override { return file_.Bytes().size(); }
    std::span<const std::uint8_t> Bytes() const { return file_.Bytes(); }

  private:
    MappedFile file_;
    std::uint64_t released_ = 0;
};

// A spool file as far as its mark: each piece is read into one buffer of
// the reader's, never past the mark, and a piece beyond it waits for the
// writer. So the reader holds one piece whatever the job's size.
class FollowedSpool : public SpoolReader {
  public:
    // Throws luma::Error (System) when the file cannot be opened.
    FollowedSpool(const std::filesystem::path& path, std::shared_ptr<SpoolMark> mark);
    ~FollowedSpool() override;
    FollowedSpool(const FollowedSpool&) = delete;
    FollowedSpool& operator=(const FollowedSpool&) = delete;

    std::span<const std::uint8_t> Piece(std::uint64_t offset, std::size_t most) override;
    // Nothing is held beyond the piece being read.
    void Release(std::uint64_t) override {}
    std::uint64_t Size() const override;

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::shared_ptr<SpoolMark> mark_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace luma::host
