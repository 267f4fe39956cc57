// The table behind HANDLE values of kernel objects (threads, events, and any
// other family that wants CloseHandle to close it). A handle is a token that
// is looked up, never dereferenced; the object lives as long as a handle or
// a user of it holds a reference.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/types.h"

namespace luma::kernel {

class KernelObject {
  public:
    virtual ~KernelObject();
    // Called by CloseHandle once the handle is gone (users holding the object
    // may still finish). False makes CloseHandle fail; the object has then set
    // the last error. A file reports here what its writes could not.
    virtual bool OnClose() { return true; }
};

// A fresh handle for the object (never a value handed out before).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// Null for a handle that is not open.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}
// What CloseHandle does for this table; false for a handle that is not open.
bool RemoveHandle(HANDLE handle);
// Open handles of this table (tests look for leaks with it).
std::size_t OpenHandleCount();

}  // namespace luma::kernel
