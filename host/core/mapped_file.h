// A file's bytes mapped read-only into memory, so that a job of any size is
// handed on without a copy of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace luma::host {

class MappedFile {
  public:
    // Throws luma::Error when the file cannot be read.
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
    // Lets the whole memory of [from, to) go from memory in steps of a few
    // MiB (it is read again from the file if touched); returns the end of
    // what was let go.
    std::uint64_t Release(std::uint64_t from, std::uint64_t to) const;

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace luma::host
