// Loaders of the module's own resources. A derived loader fixes the resource
// type and maps the caller's key to the resource id.
#pragma once

#include "platform/types.h"

namespace luma::framework {

class ResourceLoader {
public:
    ResourceLoader(HINSTANCE module, WORD type);
    virtual ~ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // TRUE when the resource was found; its data stay valid while the module is loaded.
    virtual BOOL Load(int key);
    void Release();
    const void* Data() const { return data_; }
    DWORD Size() const { return size_; }
    WORD Type() const { return type_; }

protected:
    virtual int ResourceId(int key) const { return key; }

private:
    WORD type_;
    const void* data_ = nullptr;
    DWORD size_ = 0;
};

// Model records: type 500, id 300 + the 1-based model number.
class ModelRecordLoader : public ResourceLoader {
public:
    explicit ModelRecordLoader(HINSTANCE module) : ResourceLoader(module, 500) {}

protected:
    int ResourceId(int modelNumber) const override { return 300 + modelNumber; }
};

// Paper records: type 600, id paper code + 9 (codes 292..296 give 301..305).
class PaperRecordLoader : public ResourceLoader {
public:
    explicit PaperRecordLoader(HINSTANCE module) : ResourceLoader(module, 600) {}

protected:
    int ResourceId(int paperCode) const override { return paperCode + 9; }
};

}  // namespace luma::framework
