// The rendering plug-in's loaders of its own read-only tables, read through
// the graphics engine's resource lookup. Loaders are short-lived locals:
// construct, load, read, release.
#pragma once

#include "platform/types.h"

namespace luma::settings {

// The module every table and string load reads from. Any loader constructed
// with a non-null module sets it; all users in a process pass their own file,
// so concurrent users write the same value.
HANDLE SettingsModule();
void SetSettingsModule(HANDLE module);

class EngResourceLoader {
  public:
    EngResourceLoader(HANDLE module, int type);
    EngResourceLoader(const EngResourceLoader&) = delete;
    EngResourceLoader& operator=(const EngResourceLoader&) = delete;

    // Finds the resource for `key` (the base uses the key as the id).
    virtual BOOL Load(int key);
    // Forgets the data; it belongs to the module and stays valid while that is loaded.
    virtual void Release();
    virtual ~EngResourceLoader() = default;

    int Type() const { return type_; }
    ULONG Size() const { return size_; }
    const void* Data() const { return data_; }

  protected:
    BOOL LoadId(int id);
    void Forget() {
        data_ = nullptr;
        size_ = 0;
    }

  private:
    int type_;
    ULONG size_ = 0;
    const void* data_ = nullptr;
};

}  // namespace luma::settings
