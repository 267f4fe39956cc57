// Files the person names as input: regular files only, opened without
// blocking (a FIFO without a writer, a device) and checked before anything
// is read, with a size bound per kind of input, so that no input can make a
// verb wait for ever or read without end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace luma::host {

// What the bound of each kind fits: a settings record and a scenario are a
// few KiB, a photo a few tens of MiB, a job stream some pages of planes.
inline constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxScenarioBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxJobStreamBytes = std::uint64_t{4} << 30;

// An open descriptor of a regular file of at most `limit` bytes; `kind`
// names the input in the messages ("settings record", "photo", ...).
// Throws luma::Error otherwise.
int OpenInput(const std::filesystem::path& path, const std::string& kind, std::uint64_t limit,
              std::uint64_t* size);
// The whole file, checked as OpenInput does.
std::vector<std::uint8_t> ReadInput(const std::filesystem::path& path, const std::string& kind,
                                    std::uint64_t limit);

}  // namespace luma::host
