// A job's spool data in a file of its own, as a spooler keeps it: made
// under a name no other job or process takes (job.<pid>.XXXXXX.spl, made
// with mkstemps), written while the pages render, read by the delivery,
// removed when the job is done. Files that killed runs left behind are
// swept when the next one is made.
#pragma once

#include <filesystem>
#include <memory>

#include "host/core/output_file.h"

namespace luma::host {

class SpoolFile {
  public:
    // Throws luma::Error (System) when the folder takes no file.
    explicit SpoolFile(const std::filesystem::path& folder);
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    OutputFile& Writer() { return *writer_; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::unique_ptr<OutputFile> writer_;
};

}  // namespace luma::host
