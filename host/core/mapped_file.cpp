#include "host/core/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error/error.h"
#include "host/core/input_file.h"

namespace luma::host {

MappedFile::MappedFile(const std::filesystem::path& path) {
    std::uint64_t size = 0;
    const int fd = OpenInput(path, "job stream", kMaxJobStreamBytes, &size);
    size_ = static_cast<std::size_t>(size);
    if (size_ > 0) {
        void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            close(fd);
            throw Error::Input("cannot map " + path.string() + ": " + std::strerror(errno));
        }
        data_ = static_cast<const std::uint8_t*>(mapped);
    }
    close(fd);
}

std::uint64_t MappedFile::Release(std::uint64_t from, std::uint64_t to) const {
    // Let go a few MiB at a time: each call makes every processor that runs
    // one of the process's threads drop its address translations, which costs
    // more than the pages themselves when it comes for every piece handed on.
    constexpr std::uint64_t kStep = std::uint64_t{4} << 20;
    const std::uint64_t end = std::min<std::uint64_t>(to, size_) / kStep * kStep;
    if (!data_ || end <= from) return from;
    ::madvise(const_cast<std::uint8_t*>(data_) + from, end - from, MADV_DONTNEED);
    return end;
}

MappedFile::~MappedFile() {
    if (data_) munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace luma::host
