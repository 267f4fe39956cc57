// Memory for photos and pages. A photo of some megapixels is decoded into
// memory touched for the first time: taken in huge pages where the system
// offers them, it costs a few page faults instead of thousands, and goes
// back to the system at once when freed.
#pragma once

#include <cstddef>

namespace luma::host {

// Throws std::bad_alloc.
void* AllocatePixelMemory(std::size_t bytes);
// `bytes` as given to AllocatePixelMemory.
void FreePixelMemory(void* memory, std::size_t bytes) noexcept;

}  // namespace luma::host
