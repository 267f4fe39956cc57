// CreateFileW and the operations on an open file, over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <string>

#include "file_errors.h"
#include "open_file.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/services/device_open.h"
#include "platform/services/host_path.h"

namespace luma::files {
namespace {

// Gives handle-returning calls a one-line failure. Callers pass errno straight into the code
// argument, so it is read before SetLastError runs.
HANDLE FailOpen(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// The shared_ptr keeps the OpenFile and its descriptor alive for the whole call, even if another
// thread closes the handle meanwhile. Callers treat null as ERROR_INVALID_HANDLE.
std::shared_ptr<OpenFile> Find(HANDLE handle) {
    return luma::kernel::FindHandleAs<OpenFile>(handle);
}

// Works in a fixed order: check the arguments, look at the path, open, claim the sharing,
// truncate, and only then hand out a handle. A refused open therefore leaves existing contents
// alone.
HANDLE OpenPath(const std::filesystem::path& path, DWORD access, DWORD share, DWORD creation) {
    // Relies on the five dispositions being consecutive, so 0 is refused as well as anything past
    // TRUNCATE_EXISTING.
    if (creation < CREATE_NEW || creation > TRUNCATE_EXISTING)
        return FailOpen(ERROR_INVALID_PARAMETER);
    if (creation == TRUNCATE_EXISTING && !WantsWrite(access))
        return FailOpen(ERROR_INVALID_PARAMETER);
    int flags = O_CLOEXEC | O_NOCTTY;
    // A mask with neither right still needs a descriptor and gets O_RDONLY. ReadFile refuses it
    // all the same, because CanRead looks at the mask and not at the descriptor.
    flags |= WantsRead(access) && WantsWrite(access) ? O_RDWR
             : WantsWrite(access)                    ? O_WRONLY
                                                     : O_RDONLY;
    // O_EXCL makes the test for an existing file and the creation one step. O_TRUNC is never
    // added, since it would empty the file before sharing is decided.
    if (creation == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) flags |= O_CREAT;
    struct stat before {};
    // Must come before open, which may create the file. Any stat failure counts as "not there" and
    // open reports the real cause.
    const bool existed = ::stat(path.c_str(), &before) == 0;
    // POSIX lets a folder be opened read-only, so folders have to be turned away here.
    if (existed && S_ISDIR(before.st_mode)) return FailOpen(ERROR_ACCESS_DENIED);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return FailOpen(ErrorFromErrno(errno, path));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // close may overwrite errno, so it is saved first. No OpenFile owns the descriptor yet,
        // hence the close by hand.
        const int error = errno;
        ::close(fd);
        return FailOpen(ErrorFromErrno(error, path));
    }
    // From here the OpenFile owns the descriptor, and each early return closes it through the
    // destructor. The identity comes from fstat, so it is that of the file actually opened.
    auto file =
        std::make_shared<OpenFile>(fd, FileIdentity{status.st_dev, status.st_ino}, access, share);
    // Sharing is decided before anything of the file changes.
    if (!ShareTable::Enter(*file)) return FailOpen(ERROR_SHARING_VIOLATION);
    const bool truncate = existed && (creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING);
    // Only a regular file has a length to cut; devices skip this.
    if (truncate && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0)
        return FailOpen(ErrorFromErrno(errno, path));
    HANDLE handle = luma::kernel::AddHandle(std::move(file));
    // Success reports through the last error too: OPEN_ALWAYS on an existing file returns a valid
    // handle with ERROR_ALREADY_EXISTS.
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return handle;
}

}  // namespace
}  // namespace luma::files

using namespace luma::files;

LUMA_API HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode,
                            LPSECURITY_ATTRIBUTES /*security*/, DWORD creation, DWORD /*flags*/,
                            HANDLE /*templateFile*/) {
    if (!fileName) return FailOpen(ERROR_INVALID_PARAMETER);
    const std::u16string name(fileName);
    if (name.empty()) return FailOpen(ERROR_PATH_NOT_FOUND);
    // Tested on the name as given, before HostPath turns its backslashes into slashes. The share
    // mode is not passed on to devices.
    if (luma::devices::IsDeviceName(name))
        return luma::devices::OpenDeviceName(fileName, access, creation);
    return OpenPath(HostPath(name), access, shareMode, creation);
}

LUMA_API BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read,
                       LPOVERLAPPED /*overlapped*/) {
    // Cleared before any check, so the early failures report 0 bytes.
    if (read) *read = 0;
    auto file = Find(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (!file->CanRead()) return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    // One read may deliver less than asked, so it repeats until the request is filled or the file
    // ends. Asking for 4000 bytes with 1990 left gives 1990, then 0, and the call succeeds with
    // 1990.
    while (done < toRead) {
        const ssize_t n = ::read(file->Fd(), static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read) *read = done;
            return Fail(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

LUMA_API BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                        LPOVERLAPPED /*overlapped*/) {
    if (written) *written = 0;
    auto file = Find(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER);
    // Marked before the first write, so bytes of a write that fails halfway are still flushed at
    // close.
    if (toWrite) file->MarkWritten();
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n =
            ::write(file->Fd(), static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure, as the loop would otherwise never advance. errno is
        // consulted only when n is negative.
        if (n <= 0) {
            if (written) *written = done;
            return Fail(n < 0 && (errno == ENOSPC || errno == EDQUOT) ? ERROR_DISK_FULL
                                                                      : ERROR_WRITE_FAULT);
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// With a high part, the low part goes through DWORD so that its top bit is not taken for a sign:
// high 0 and low 0x80000000 give 2147483648, high -1 and low -97 give -97.
LUMA_API DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
    auto file = Find(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is a signed 32-bit number.
    const long long move =
        distanceHigh ? static_cast<long long>(static_cast<unsigned long long>(*distanceHigh) << 32 |
                                              static_cast<DWORD>(distance))
                     : static_cast<long long>(distance);
    const int whence = method == FILE_BEGIN     ? SEEK_SET
                       : method == FILE_CURRENT ? SEEK_CUR
                       : method == FILE_END     ? SEEK_END
                                                : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The starting point is fetched first so that a target before byte 0 can be told apart from a
    // descriptor that cannot seek, where base is negative.
    const off_t base = whence == SEEK_SET ? 0 : ::lseek(file->Fd(), 0, whence);
    if (base < 0 || (move < 0 && base + move < 0)) {
        SetLastError(base < 0 ? ERROR_INVALID_PARAMETER : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t position = ::lseek(file->Fd(), base + move, SEEK_SET);
    if (position < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<unsigned long long>(position) >> 32);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER; ERROR_SUCCESS is what
    // tells the caller it is not a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}

LUMA_API BOOL SetEndOfFile(HANDLE handle) {
    auto file = Find(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE);
    if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
    file->MarkWritten();
    // A move of 0 only asks for the position. ftruncate then cuts the file there or extends it
    // with zero bytes.
    const off_t position = ::lseek(file->Fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->Fd(), position) != 0)
        return Fail(errno == ENOSPC || errno == EFBIG ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

LUMA_API DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    auto file = Find(handle);
    struct stat status {};
    if (!file || ::fstat(file->Fd(), &status) != 0) {
        SetLastError(file ? ERROR_GEN_FAILURE : ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    // Split into halves: a size of 0x100000005 gives high 1 and returns 5.
    const auto size = static_cast<unsigned long long>(status.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

LUMA_API BOOL DeleteFileW(LPCWSTR fileName) {
    if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*fileName) return Fail(ERROR_PATH_NOT_FOUND);
    const std::filesystem::path path = HostPath(fileName);
    struct stat status {};
    // lstat does not follow a symbolic link, which matches unlink: the link itself is removed, not
    // its target.
    if (::lstat(path.c_str(), &status) != 0) return Fail(ErrorFromErrno(errno, path));
    if (S_ISDIR(status.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!ShareTable::MayDelete({status.st_dev, status.st_ino}))
        return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) != 0) return Fail(ErrorFromErrno(errno, path));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

LUMA_API BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
    if (!existingName || !newName || (flags & ~MOVEFILE_REPLACE_EXISTING) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!*existingName || !*newName) return Fail(ERROR_PATH_NOT_FOUND);
    const std::filesystem::path from = HostPath(existingName);
    const std::filesystem::path to = HostPath(newName);
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return Fail(ErrorFromErrno(errno, from));
    if (S_ISDIR(source.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // A move takes the old name away, so handles on the source must share deletion as well.
    if (!ShareTable::MayDelete({source.st_dev, source.st_ino}))
        return Fail(ERROR_SHARING_VIOLATION);
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(target.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        // Replacing deletes the old file: a handle that does not share
        // deletion keeps it, as it would keep DeleteFileW from removing it.
        if (!ShareTable::MayDelete({target.st_dev, target.st_ino}))
            return Fail(ERROR_SHARING_VIOLATION);
    }
    // The source was found above, so ENOENT is judged against the destination and its folder.
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(ErrorFromErrno(errno, to));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
