// The engine's own objects behind the handles it gives out: surfaces,
// palettes and devices. Each family keeps its live objects in a set, so that
// a handle that is not (or no longer) one of them is refused instead of used.
#pragma once

#include <mutex>
#include <set>

#include "platform/engine_types.h"
#include "platform/services/engine_service.h"

namespace luma::engine::detail {

struct Surface {
    SURFOBJ object{};
    SurfaceState state;
    void* ownedBits = nullptr;
};

struct Palette {
    PaletteState state;
};

struct Device {
    DHPDEV pdev = nullptr;
};

// A set of live objects of one family under its own lock.
template <typename Object>
class LiveSet {
  public:
    void Add(Object* object) {
        std::lock_guard lock(mutex_);
        live_.insert(object);
    }
    bool Remove(Object* object) {
        std::lock_guard lock(mutex_);
        return live_.erase(object) != 0;
    }
    // Runs use(object) under the lock when the object is live; false otherwise.
    template <typename Use>
    bool With(Object* object, Use&& use) {
        std::lock_guard lock(mutex_);
        if (!live_.count(object)) return false;
        use(*object);
        return true;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return live_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::set<Object*> live_;
};

LiveSet<Surface>& Surfaces();
LiveSet<Palette>& Palettes();
LiveSet<Device>& Devices();

inline Surface* SurfaceFromHandle(HSURF hsurf) { return reinterpret_cast<Surface*>(hsurf); }
inline HSURF HandleOf(Surface* surface) { return reinterpret_cast<HSURF>(surface); }

}  // namespace luma::engine::detail
