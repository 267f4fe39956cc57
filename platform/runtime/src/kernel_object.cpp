/*
 * Keeps the process-wide table from HANDLE values to shared kernel objects and builds CloseHandle
 * on it. The table owns one reference per entry and a lookup returns another, so an object in use
 * by a wait outlives the closing of its handle.
 */
#include "platform/services/kernel_object.h"

#include <mutex>
#include <unordered_map>

#include "platform/error.h"
#include "platform/handle.h"
#include "thread_object.h"

namespace luma::kernel {
namespace {

class HandleTable {
  public:
    HANDLE Add(std::shared_ptr<KernelObject> object) {
        std::lock_guard lock(mutex_);
        auto* token = reinterpret_cast<HANDLE>(next_);
        // Tokens are not reused, so a stale handle finds nothing instead of a newer object.
        next_ += 8;
        open_.emplace(token, std::move(object));
        return token;
    }
    std::shared_ptr<KernelObject> Find(HANDLE handle) const {
        std::lock_guard lock(mutex_);
        auto it = open_.find(handle);
        return it == open_.end() ? nullptr : it->second;
    }
    bool Remove(HANDLE handle) {
        std::shared_ptr<KernelObject> last;  // destroyed outside the lock
        std::lock_guard lock(mutex_);
        auto it = open_.find(handle);
        if (it == open_.end()) return false;
        // Moved out so that the erase runs no destructor under the mutex, where one that used this
        // table would deadlock.
        last = std::move(it->second);
        open_.erase(it);
        return true;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return open_.size();
    }

  private:
    mutable std::mutex mutex_;
    // A range that no allocator hands out and no other handle family uses.
    ULONG_PTR next_ = 0x6B3000000000ull;
    std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> open_;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // outlives threads still running at exit
    return *table;
}

}  // namespace

KernelObject::~KernelObject() = default;

HANDLE AddHandle(std::shared_ptr<KernelObject> object) { return Table().Add(std::move(object)); }
std::shared_ptr<KernelObject> FindHandle(HANDLE handle) { return Table().Find(handle); }
bool RemoveHandle(HANDLE handle) { return Table().Remove(handle); }
std::size_t OpenHandleCount() { return Table().Count(); }

}  // namespace luma::kernel

LUMA_API BOOL CloseHandle(HANDLE object) {
    if (object == luma::kernel::kCurrentThreadPseudoHandle) return TRUE;  // nothing to close
    std::shared_ptr<luma::kernel::KernelObject> open = luma::kernel::FindHandle(object);
    // The reference in open keeps the object alive for OnClose after its entry is gone. Two
    // threads closing one handle may both find it, but the removal succeeds for one of them, so
    // OnClose runs once for that handle.
    if (open && luma::kernel::RemoveHandle(object)) return open->OnClose() ? TRUE : FALSE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
