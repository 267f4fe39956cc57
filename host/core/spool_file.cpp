/*
 * Couples the file a job writes with the mark its reader waits on. Readers from Follow share that
 * mark, not the writer. End publishes, commits and only then ends the mark, so a failed close is
 * not taken for the end of the data.
 */
#include "host/core/spool_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "error/error.h"
#include "platform/services/dead_runs.h"

namespace luma::host {

SpoolFile::SpoolFile(const std::filesystem::path& folder) : mark_(std::make_shared<SpoolMark>()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // What killed runs left: their spool files and the parts beside them.
    luma::SweepDeadRuns(folder, "job");
    luma::SweepDeadRuns(folder, ".job");
    std::string pattern = (folder / ("job." + std::to_string(::getpid()) + ".XXXXXX.spl")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps fills in the X's in place, hence the writable, terminated copy; 4 is the length of
    // .spl.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        throw Error::System("cannot make a spool file in " + folder.string() + ": " +
                            std::strerror(errno));
    path_ = name.data();
    // A constructor that throws gets no destructor call, so the new file is removed here.
    try {
        writer_ = std::make_unique<OutputFile>(path_, OutputFile::Mode::InPlace);
    } catch (...) {
        ::close(fd);
        std::filesystem::remove(path_, ec);
        throw;
    }
    ::close(fd);
}

SpoolFile::~SpoolFile() {
    writer_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void SpoolFile::Publish() {
    // Flushed first: a mark moved earlier would send the reader after bytes not yet in the file.
    if (!writer_->Flush()) throw Error::System(writer_->Error());
    mark_->Advance(writer_->Bytes());
}

void SpoolFile::End() {
    Publish();
    writer_->Commit();
    mark_->End();
}

std::unique_ptr<SpoolReader> SpoolFile::Follow() const {
    return std::make_unique<FollowedSpool>(path_, mark_);
}

}  // namespace luma::host
