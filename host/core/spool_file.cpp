#include "host/core/spool_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error/error.h"
#include "platform/services/atomic_file.h"
#include "platform/services/dead_runs.h"

namespace luma::host {
namespace {

// A band reaches the plug-in's writes in small records: they are gathered
// into writes of this size.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

SpoolFile::SpoolFile(const std::filesystem::path& folder)
    : buffer_(kBufferBytes), mark_(std::make_shared<SpoolMark>()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // What killed runs left: their spool files and the parts beside them.
    luma::SweepDeadRuns(folder, "job");
    luma::SweepDeadRuns(folder, ".job");
    std::string pattern = (folder / ("job." + std::to_string(::getpid()) + ".XXXXXX.spl")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemps(name.data(), 4);
    if (fd_ < 0)
        throw Error::System("cannot make a spool file in " + folder.string() + ": " +
                            std::strerror(errno));
    path_ = name.data();
}

SpoolFile::~SpoolFile() {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

bool SpoolFile::Drain() {
    if (used_ > 0 && !luma::WriteAll(fd_, buffer_.data(), used_)) {
        error_ = errno;
        return false;
    }
    used_ = 0;
    return true;
}

bool SpoolFile::Write(const void* data, std::size_t size) {
    if (error_ || fd_ < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t n = std::min(buffer_.size() - used_, size);
        std::memcpy(buffer_.data() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
        bytes_ += n;
        if (used_ == buffer_.size() && !Drain()) return false;
    }
    return true;
}

void SpoolFile::Check() const {
    if (error_) throw Error::System(Error());
}

void SpoolFile::Publish() {
    if (!error_) Drain();
    Check();
    mark_->Advance(bytes_);
}

void SpoolFile::End() {
    Publish();
    if (fd_ >= 0 && ::close(fd_) != 0) error_ = errno;
    fd_ = -1;
    Check();
    mark_->End();
}

std::unique_ptr<SpoolReader> SpoolFile::Follow() const {
    return std::make_unique<FollowedSpool>(path_, mark_);
}

std::string SpoolFile::Error() const {
    return error_ ? path_.string() + ": cannot write: " + std::strerror(error_) : std::string();
}

}  // namespace luma::host
