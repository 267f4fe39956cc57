#include "job_memory.h"

#include <malloc.h>

namespace luma::app {
namespace {

// Buffers from this size on are mapped on their own: a page line block, a
// band, a page. Setting it also stops glibc from raising it by itself.
constexpr int kOwnMappingBytes = 256 * 1024;
// The server's threads share this many arenas.
constexpr int kArenas = 2;

}  // namespace

void KeepJobMemoryReturnable() {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_ARENA_MAX, kArenas);
}

void ReturnJobMemory() { malloc_trim(0); }

}  // namespace luma::app
