// A name-to-device table shared by the SCSI and the parallel device families.
// Device names of the platform do not distinguish ASCII case.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace luma::devices::detail {

// Only a to z are shifted, so "usb001" becomes "USB001" while a letter outside ASCII keeps its
// code unit. Keys are stored and looked up through this one function; folding on one side only
// would lose entries.
inline std::u16string FoldDeviceName(const std::u16string& name) {
    std::u16string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    });
    return folded;
}

template <typename Device>
class DeviceRegistry {
  public:
    void Attach(std::u16string name, std::shared_ptr<Device> device) {
        std::lock_guard lock(mutex_);
        std::u16string key = FoldDeviceName(name);
        // The key is made before name is moved away. The entry keeps the caller's own spelling for
        // Names, and assignment through operator[] overwrites an entry whose name differs only in
        // case.
        entries_[key] = Entry{std::move(name), std::move(device)};
    }

    bool Detach(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        return entries_.erase(FoldDeviceName(name)) != 0;
    }

    // The caller shares ownership, so a device detached meanwhile by another thread lives until
    // the caller lets go. An unknown name gives nullptr.
    std::shared_ptr<Device> Find(const std::u16string& name) const {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(FoldDeviceName(name));
        return it == entries_.end() ? nullptr : it->second.device;
    }

    std::vector<std::u16string> Names() const {
        std::lock_guard lock(mutex_);
        std::vector<std::u16string> names;
        names.reserve(entries_.size());
        for (const auto& [key, entry] : entries_) names.push_back(entry.name);
        return names;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

  private:
    struct Entry {
        std::u16string name;
        std::shared_ptr<Device> device;
    };
    mutable std::mutex mutex_;
    std::map<std::u16string, Entry> entries_;
};

}  // namespace luma::devices::detail
