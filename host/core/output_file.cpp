/*
 * Collects a caller's writes in a 1 MiB buffer and sends them either to a temporary AtomicFile or
 * straight to a descriptor. The constructor makes that choice once, and afterwards a non-null
 * part_ marks the first case. The first failure is kept in error_, which makes later writes and
 * flushes return false and Commit throw. Only Commit finishes the file; destruction without it
 * goes through Abandon.
 */
#include "host/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error/error.h"

namespace luma::host {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

bool UnderProc(const std::filesystem::path& path) { return path.string().rfind("/proc/", 0) == 0; }

// Names that stand for something other than a file of their own: standard
// output, a FIFO or device, and the process's own descriptors under /proc
// (/dev/stdout and /dev/fd/N lead there) even when they are regular files.
bool WriteStraight(const std::filesystem::path& target) {
    if (target == "-") return true;
    std::error_code ec;
    const std::filesystem::path parent =
        std::filesystem::canonical(target.has_parent_path() ? target.parent_path() : ".", ec);
    if (!ec && UnderProc(parent)) return true;
    const std::filesystem::path full = ec ? target : parent / target.filename();
    // A parent of exactly "/proc" lacks the trailing slash UnderProc looks for, so the full path
    // is tested as well.
    if (UnderProc(full)) return true;
    if (std::filesystem::is_symlink(full, ec)) {
        // Only one step of the link is read. /dev/stdout gives /proc/self/fd/1 here, while
        // resolving it fully could end at the regular file that output is redirected to and hide
        // the /proc step.
        const std::filesystem::path link = std::filesystem::read_symlink(full, ec);
        if (!ec && UnderProc(link)) return true;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return false;  // a new file
    return !S_ISREG(st.st_mode);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, Mode mode)
    : target_(std::move(target)), buffer_(kBufferBytes) {
    if (target_ == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    if (mode == Mode::InPlace || WriteStraight(target_)) {
        // O_NONBLOCK is left off: a FIFO's reader sets the pace.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw Error::System(target_.string() + ": cannot write: " + std::strerror(errno));
        ownFd_ = true;
        return;
    }
    SweepDeadTemporaries(target_);
    part_ = std::make_unique<AtomicFile>(target_);
    if (!part_->Ok())
        throw Error::System(target_.string() +
                            ": cannot write: " + std::strerror(part_->ErrorNumber()));
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
    if (ownFd_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ownFd_ = false;
    part_.reset();
}

bool OutputFile::Put(const void* data, std::size_t size) {
    const bool written = part_ ? part_->Write(data, size) : WriteAll(fd_, data, size);
    // errno has to be read before another call can change it.
    if (!written) error_ = part_ ? part_->ErrorNumber() : errno;
    return written;
}

bool OutputFile::Drain() {
    if (!Put(buffer_.data(), used_)) return false;
    used_ = 0;
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (error_) return false;
    const auto* bytes = static_cast<const char*>(data);
    // Large pieces go out as they are, after what is buffered: copying them
    // first would only double the work.
    if (size >= kBufferBytes / 4) {
        if ((used_ > 0 && !Drain()) || !Put(bytes, size)) return false;
        bytes_ += size;
        return true;
    }
    while (size > 0) {
        // With 1,000,000 bytes buffered and 100,000 arriving, 48,576 fill the buffer, it is
        // drained, and the other 51,424 start it afresh.
        const std::size_t room = buffer_.size() - used_;
        const std::size_t n = std::min(room, size);
        std::memcpy(buffer_.data() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
        bytes_ += n;
        if (used_ == buffer_.size() && !Drain()) return false;
    }
    return true;
}

bool OutputFile::Reserve(std::uint64_t bytes) { return !error_ && part_ && part_->Reserve(bytes); }

bool OutputFile::Flush() { return !error_ && Drain(); }

void OutputFile::Commit() {
    if (!error_) Drain();
    if (ownFd_) {
        // close can report a write error that came late, so it is checked too. Standard output is
        // not owned and stays open.
        if (::close(fd_) != 0 && !error_) error_ = errno;
        fd_ = -1;
        ownFd_ = false;
    }
    // The rename comes last and only without an error, so a failed write cannot replace the old
    // file.
    if (part_ && !error_ && !part_->Commit()) error_ = part_->ErrorNumber();
    part_.reset();
    // Before "::" the name means the class luma::Error; the inner Error() is this object's
    // message.
    if (error_) throw Error::System(Error());
}

std::string OutputFile::Error() const {
    return error_ ? target_.string() + ": cannot write: " + std::strerror(error_) : std::string();
}

}  // namespace luma::host
