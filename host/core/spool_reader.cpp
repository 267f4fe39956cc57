/*
 * Hands out a job's bytes piece by piece, from a mapping of a finished file or, for one still
 * growing, by reading up to the mark. In both, an empty piece means the end when some bytes were
 * asked for. A mapped piece points into the mapping; a followed one points into a buffer that the
 * next call overwrites.
 */
#include "host/core/spool_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "error/error.h"
#include "host/core/spool_mark.h"

namespace luma::host {

std::span<const std::uint8_t> MappedSpool::Piece(std::uint64_t offset, std::size_t most) {
    const auto bytes = file_.Bytes();
    // Checked first, since the unsigned difference below would wrap. With 1000 bytes, offset 900
    // and most 4096, the piece has 100 bytes.
    if (offset >= bytes.size()) return {};
    return bytes.subspan(static_cast<std::size_t>(offset),
                         std::min<std::size_t>(most, bytes.size() - offset));
}

FollowedSpool::FollowedSpool(const std::filesystem::path& path, std::shared_ptr<SpoolMark> mark)
    : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), mark_(std::move(mark)) {
    if (fd_ < 0)
        throw Error::System(path_.string() +
                            ": cannot read the spool file: " + std::strerror(errno));
}

FollowedSpool::~FollowedSpool() { ::close(fd_); }

std::span<const std::uint8_t> FollowedSpool::Piece(std::uint64_t offset, std::size_t most) {
    const std::uint64_t marked = mark_->WaitPast(offset);
    // WaitPast returns a mark no higher than offset only after the end.
    if (marked <= offset) return {};
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(most, marked - offset));
    buffer_.resize(std::max(buffer_.size(), size));
    std::size_t done = 0;
    while (done < size) {
        // pread may return less than asked, so each round goes on from done.
        const ssize_t n =
            ::pread(fd_, buffer_.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // The writer published these bytes: a file that has fewer lost them.
        if (n <= 0)
            throw Error::System(path_.string() + ": cannot read the spool file: " +
                                (n < 0 ? std::strerror(errno) : "it ends early"));
        done += static_cast<std::size_t>(n);
    }
    return {buffer_.data(), size};
}

std::uint64_t FollowedSpool::Size() const { return mark_->Marked(); }

}  // namespace luma::host
