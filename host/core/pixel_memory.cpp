#include "host/core/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace luma::host {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// The address sanitizer watches only its own heap: under it everything
// comes from there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapped = false;
#else
constexpr bool kMapped = true;
#endif
#else
constexpr bool kMapped = true;
#endif

bool Mapped(std::size_t bytes) { return kMapped && bytes >= kHugePage; }

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
    if (!Mapped(bytes)) return ::operator new(bytes);
    const std::size_t size = RoundUp(bytes);
    // Mapped with one huge page to spare, so that the part kept starts on a
    // huge page's boundary.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + kHugePage - aligned; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Only advice: without huge pages the memory is ordinary memory.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreePixelMemory(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (!Mapped(bytes)) return ::operator delete(memory);
    munmap(memory, RoundUp(bytes));
}

}  // namespace luma::host
