// The wire trace: one JSON object per line for everything that crossed
// between host and printer. Bulk data (image bytes) is cut to a hex limit;
// command blocks, parameter pages and status replies are always whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace luma::sim {

class Trace {
  public:
    Trace() = default;

    // Truncates the file. Throws luma::Error (System) when it cannot be opened.
    void OpenFile(const std::filesystem::path& path);
    // Also keep every record in memory (tests).
    void KeepInMemory(bool keep);
    // Hex bytes shown of bulk data; SIZE_MAX shows everything.
    void SetBulkHexLimit(std::size_t limit);
    std::size_t BulkHexLimit() const;

    bool Enabled() const;
    // Adds the record's "seq" and writes it.
    void Record(nlohmann::json record);
    std::vector<nlohmann::json> Records() const;
    // Writes out what is buffered. Throws luma::Error (System), naming the
    // file and the first failed write's reason, when any record could not
    // be written (a full disk): the trace is incomplete.
    void Flush();
    std::filesystem::path Path() const;

  private:
    mutable std::mutex mutex_;
    std::ofstream file_;
    std::filesystem::path path_;
    int writeError_ = 0;  // the errno of the first failed write
    bool keep_ = false;
    std::size_t bulkHexLimit_ = 64;
    std::uint64_t seq_ = 0;
    std::vector<nlohmann::json> records_;
};

}  // namespace luma::sim
