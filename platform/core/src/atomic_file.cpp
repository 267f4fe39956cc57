/*
 * Builds a file under a hidden temporary name in the target's folder and moves it to its final
 * name only when it is complete. A constructor opens the temporary, Write and Reserve fill it, and
 * CommitAs closes it through Finish before renaming or linking it. The first failure stays in
 * error_ and stops the later steps; Abandon, which the destructor also runs, removes a temporary
 * that got no final name. The writer's pid is part of the temporary's name, so the sweeps at the
 * end can find what a killed process left behind.
 */
#include "platform/services/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/services/dead_runs.h"

namespace luma {
namespace {

// A bare name such as "state.json" has no parent path; "." gives the sweep a folder it can open.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    // write may take fewer bytes than asked: of 64 bytes with 8 taken, the next turn offers the
    // remaining 56. EINTR means nothing was taken, so the same bytes are offered again.
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    Open(FolderOf(target_), target_.filename().string());
}

// The target is provisional: Error() names folder/stem until CommitAs puts the chosen name in its
// place.
AtomicFile::AtomicFile(const std::filesystem::path& folder, std::string_view stem)
    : target_(folder / stem) {
    Open(folder, std::string(stem));
}

void AtomicFile::Open(const std::filesystem::path& folder, const std::string& stem) {
    const std::string pattern =
        (folder / ("." + stem + "." + std::to_string(::getpid()) + ".XXXXXX.part")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The 5 is the length of ".part", which mkostemps must step over to reach the XXXXXX it
    // overwrites in the buffer.
    fd_ = ::mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno);
        return;
    }
    temporary_ = name.data();
    // mkstemp's 0600 would keep the finished file from its usual readers.
    ::fchmod(fd_, 0644);
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Fail(int error) {
    // Only the first error is kept, so an EBADF from a later Write cannot hide the reason the file
    // could not be opened. A zero errno becomes EIO, since 0 in error_ means no failure.
    if (error_ == 0) error_ = error ? error : EIO;
    return false;
}

std::string AtomicFile::Error() const {
    return error_ ? "cannot write " + target_.string() + ": " + std::strerror(error_)
                  : std::string();
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (error_ || fd_ < 0) return Fail(EBADF);
    if (!WriteAll(fd_, data, size)) return Fail(errno);
    written_ += size;
    return true;
}

// A refused reservation returns false without setting error_, so the caller can go on writing.
// KEEP_SIZE leaves the file's length as it is.
bool AtomicFile::Reserve(std::uint64_t bytes) {
    if (error_ || fd_ < 0 || bytes <= reserved_ || bytes <= written_) return false;
    const std::uint64_t from = std::max(reserved_, written_);
    // A reservation that failed half way may still hold some of the room.
    reserved_ = bytes;
    return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                       static_cast<off_t>(bytes - from)) == 0;
}

bool AtomicFile::Finish() {
    if (fd_ < 0) return Ok();
    // Room reserved past the end is given back before the file shows.
    if (error_ == 0 && reserved_ > written_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
        Fail(errno);
    // Flushed before the rename, so that the final name never stands for bytes the disk has not
    // accepted.
    if (error_ == 0 && ::fsync(fd_) != 0) Fail(errno);
    if (::close(fd_) != 0) Fail(errno);
    fd_ = -1;
    return Ok();
}

AtomicFile::Claim AtomicFile::CommitAs(const std::filesystem::path& name, Existing existing) {
    target_ = name;
    if (!Finish() || temporary_.empty()) {
        Abandon();
        return Claim::Failed;
    }
    const unsigned flags = existing == Existing::Keep ? RENAME_NOREPLACE : 0;
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), flags) == 0) {
        temporary_.clear();
        return Claim::Done;
    }
    // The temporary is kept when the name is taken: the caller may call CommitAs again with
    // another name, and Finish then returns at once because fd_ is -1.
    if (existing == Existing::Keep && errno == EEXIST) return Claim::Taken;
    if (existing == Existing::Keep && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link is exclusive too.
        if (::link(temporary_.c_str(), name.c_str()) == 0) {
            Abandon();
            return Claim::Done;
        }
        if (errno == EEXIST) return Claim::Taken;
    }
    Fail(errno);
    Abandon();
    return Claim::Failed;
}

void AtomicFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error) {
    AtomicFile out(file);
    const bool written = out.Write(text) && out.Commit();
    error = out.Error();
    return written;
}

// Reads the name from its end, because the stem may hold dots and digits itself.
// ".x.1.ABCDEF.part" loses ".part" and six letters, then a dot, leaving ".x.1"; the last dot is at
// 2 and the pid is 1. A dot below 2 means there is no stem before the pid.
int TemporaryOwner(std::string_view name) {
    constexpr std::string_view kTail = ".part";
    constexpr std::size_t kUnique = 6;  // mkstemps' XXXXXX
    if (name.size() < 1 + kTail.size() + kUnique + 1 || name.front() != '.' ||
        name.substr(name.size() - kTail.size()) != kTail)
        return 0;
    name.remove_suffix(kTail.size() + kUnique);
    if (name.back() != '.') return 0;
    name.remove_suffix(1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot < 2 ? 0 : ProcessIdOf(name.substr(dot + 1));
}

void SweepDeadTemporaries(const std::filesystem::path& target) {
    const std::string stem = "." + target.filename().string() + ".";
    SweepDeadRuns(FolderOf(target), [&stem](std::string_view name) {
        return name.substr(0, stem.size()) == stem ? TemporaryOwner(name) : 0;
    });
}

void SweepDeadTemporariesIn(const std::filesystem::path& folder) {
    SweepDeadRuns(folder, TemporaryOwner);
}

}  // namespace luma
