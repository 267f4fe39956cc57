// An open file: a kernel object (CloseHandle closes it) entered in the
// process's table of open files, which decides sharing between handles.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>

#include "platform/services/kernel_object.h"
#include "platform/types.h"

namespace luma::files {

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

class OpenFile : public luma::kernel::KernelObject {
  public:
    OpenFile(int fd, FileIdentity identity, DWORD access, DWORD share);
    ~OpenFile() override;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Fd() const { return fd_; }
    bool CanRead() const;
    bool CanWrite() const;
    // A write went through this handle: its close makes sure the bytes reached the file.
    void MarkWritten() { written_ = true; }
    bool OnClose() override;

  private:
    int fd_;
    FileIdentity identity_;
    DWORD access_;
    DWORD share_;
    std::atomic<bool> written_{false};
    friend class ShareTable;
};

// The open files of the process, by identity.
class ShareTable {
  public:
    // Enters `file` when its access and sharing agree with every open handle
    // of the same file; false (a sharing violation) otherwise.
    static bool Enter(OpenFile& file);
    static void Leave(const OpenFile& file);
    // False when a handle of the file was opened without FILE_SHARE_DELETE.
    static bool MayDelete(FileIdentity identity);
};

// Read and write rights of an access mask.
bool WantsRead(DWORD access);
bool WantsWrite(DWORD access);

}  // namespace luma::files
