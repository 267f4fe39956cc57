// Loaders of the module's own resources. A loader is a short-lived local:
// construct, Load, read Data, Release.
#pragma once

#include "platform/types.h"

namespace luma::framework {

class ResourceLoader {
  public:
    // A non-null module becomes the module of all later loads.
    ResourceLoader(HMODULE module, WORD type);
    virtual ~ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // TRUE when the resource for `key` was found; its data stay valid while
    // the module is loaded.
    virtual BOOL Load(int key);
    virtual void Release();

    const void* Data() const { return data_; }
    DWORD Size() const { return size_; }

  protected:
    // The resource id that `key` names; the base uses the key itself.
    virtual int IdForKey(int key) const { return key; }

  private:
    WORD type_;
    const void* data_ = nullptr;
    DWORD size_ = 0;
};

}  // namespace luma::framework
