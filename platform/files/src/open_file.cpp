/*
 * Keeps one process-wide list of open files and settles from it whether a new open or a deletion
 * may go ahead. An OpenFile owns its descriptor, but the list holds plain pointers, so an entry
 * must leave before its object dies. Enter adds a file after comparing it with the others of the
 * same device and inode; OnClose and the destructor both take it out.
 */
#include "open_file.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"

namespace luma::files {
namespace {

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold TableMutex while they use the list.
std::vector<const OpenFile*>& Open() {
    static std::vector<const OpenFile*> open;
    return open;
}

bool WantsDelete(DWORD access) { return (access & (DELETE | GENERIC_ALL)) != 0; }

// Two opens agree when each one's rights are shared by the other.
bool Compatible(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB) {
    // A right that is not asked for needs no sharing.
    auto allows = [](DWORD access, DWORD share) {
        return (!WantsRead(access) || (share & FILE_SHARE_READ)) &&
               (!WantsWrite(access) || (share & FILE_SHARE_WRITE)) &&
               (!WantsDelete(access) || (share & FILE_SHARE_DELETE));
    };
    return allows(accessA, shareB) && allows(accessB, shareA);
}

}  // namespace

bool WantsRead(DWORD access) {
    return (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
}
bool WantsWrite(DWORD access) {
    return (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)) != 0;
}

OpenFile::OpenFile(int fd, FileIdentity identity, DWORD access, DWORD share)
    : fd_(fd), identity_(identity), access_(access), share_(share) {}

// Also runs for a file that Enter refused; Leave then finds nothing to erase.
OpenFile::~OpenFile() {
    ShareTable::Leave(*this);
    ::close(fd_);
}

bool OpenFile::OnClose() {
    // The descriptor stays open until the last user is done (its number is
    // not handed out again meanwhile); the claim on the file ends now.
    ShareTable::Leave(*this);
    // EINVAL and EROFS mean the descriptor cannot be synced, as with many devices, and do not fail
    // the close.
    if (written_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

bool OpenFile::CanRead() const { return WantsRead(access_); }
bool OpenFile::CanWrite() const { return WantsWrite(access_); }

bool ShareTable::Enter(OpenFile& file) {
    // One lock spans check and insertion, so two conflicting opens cannot both pass.
    std::lock_guard lock(TableMutex());
    for (const OpenFile* other : Open())
        if (other->identity_ == file.identity_ &&
            !Compatible(file.access_, file.share_, other->access_, other->share_))
            return false;
    Open().push_back(&file);
    return true;
}

void ShareTable::Leave(const OpenFile& file) {
    std::lock_guard lock(TableMutex());
    std::erase(Open(), &file);
}

bool ShareTable::MayDelete(FileIdentity identity) {
    std::lock_guard lock(TableMutex());
    for (const OpenFile* other : Open())
        if (other->identity_ == identity && !(other->share_ & FILE_SHARE_DELETE)) return false;
    return true;
}

}  // namespace luma::files
