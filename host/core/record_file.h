// Settings records in files: read whole and checked for the smallest size,
// written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/devmode.h"

namespace luma::host {

// A record file's bytes, padded with zeros to at least the driver's record
// size so that nothing the record claims reads past the buffer. Throws
// luma::Error for a missing, unreadable or too short file.
class RecordFile {
  public:
    explicit RecordFile(const std::filesystem::path& path);
    const DEVMODEW* Record() const { return reinterpret_cast<const DEVMODEW*>(bytes_.data()); }
    std::size_t FileSize() const { return fileSize_; }
    // The bytes held: the file's, padded as above.
    std::size_t Bytes() const { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t fileSize_ = 0;
};

// Writes beside the target and renames, so a failure leaves no half file.
void WriteFileWhole(const std::filesystem::path& path, const void* data, std::size_t size);

}  // namespace luma::host
