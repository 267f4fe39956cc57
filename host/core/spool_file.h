// A job's spool data in a file of its own, as a spooler keeps it: made
// under a name no other job or process takes (job.<pid>.XXXXXX.spl, made
// with mkstemps), written while the pages render and read by the delivery
// at the same time, up to the last whole page (SpoolMark), removed when the
// job is done. No one looks for it by its name, so it is written in place,
// not beside it. Files that killed runs left behind are swept when the next
// one is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/core/output_file.h"
#include "host/core/spool_mark.h"
#include "host/core/spool_reader.h"

namespace luma::host {

class SpoolFile {
  public:
    // Throws luma::Error (System) when the folder takes no file.
    explicit SpoolFile(const std::filesystem::path& folder);
    ~SpoolFile();  // the file is removed
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // The plug-in's bytes. False once a write has failed; Error() says why.
    bool Write(const void* data, std::size_t size) { return writer_->Write(data, size); }
    // What was written is in the file and may be delivered. Throws
    // luma::Error (System) naming the file and the reason.
    void Publish();
    // The job's last bytes: published, the file closed (checked), the reader
    // told that nothing follows. Throws as Publish().
    void End();

    // A reader of the published bytes that waits for more until the end.
    std::unique_ptr<SpoolReader> Follow() const;
    // Shared with the reader: a job that stops stops the reader with it.
    const std::shared_ptr<SpoolMark>& Mark() const { return mark_; }

    std::uint64_t Bytes() const { return writer_->Bytes(); }  // written so far
    std::string Error() const { return writer_->Error(); }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::unique_ptr<OutputFile> writer_;
    std::shared_ptr<SpoolMark> mark_;
};

}  // namespace luma::host
