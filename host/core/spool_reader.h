// What the delivery reads a job's spool data from: pieces in order, each
// let go once the port has taken it, so that a job of many pages goes out
// in the room of a few pieces. MappedSpool reads a finished file; a reader
// that follows a spool file still being written (delivering page n while
// page n+1 renders) waits in Piece() for the writer instead, and the
// delivery stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "host/core/mapped_file.h"

namespace luma::host {

class SpoolReader {
  public:
    virtual ~SpoolReader() = default;
    // At most `most` bytes from `offset` on; empty once the data ends.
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

}  // namespace luma::host
