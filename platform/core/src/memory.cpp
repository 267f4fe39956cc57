// Global memory. Every block carries a small header in front of it, so that a
// handle that is not ours is recognised instead of freed.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/error.h"

namespace {

constexpr std::uint64_t kMagic = 0x4C554D41474D454DULL;  // "LUMAGMEM"

// The header fills exactly 16 bytes, so the caller's data behind it keeps the 16-byte alignment of
// the raw block.
struct alignas(16) BlockHeader {
    std::uint64_t magic;
    std::size_t size;
};

// Steps back from the caller's pointer to the header and accepts it only if the mark matches; the
// other calls here rely on this check.
BlockHeader* HeaderOf(HGLOBAL mem) {
    if (!mem) return nullptr;
    auto* header =
        reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(mem) - sizeof(BlockHeader));
    return header->magic == kMagic ? header : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // The limit of 2^40 bytes also keeps the sum of header and request from wrapping around.
    if (bytes > (SIZE_T{1} << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                        : std::malloc(sizeof(BlockHeader) + bytes);
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Writes only the header, so memory zeroed by calloc stays zero for the caller.
    auto* header = new (raw) BlockHeader{kMagic, bytes};
    return header + 1;
}

// Always moves the data to a new block, so the old handle is dead after a success; after a failure
// the old block is still valid and still the caller's. Added bytes are zero only if flags include
// GMEM_ZEROINIT.
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGLOBAL fresh = GlobalAlloc(flags, bytes);
    if (!fresh) return nullptr;
    // Copies the smaller size: shrinking 100 bytes to 40 copies 40, growing 40 to 100 also copies
    // 40.
    std::memcpy(fresh, mem, header->size < bytes ? header->size : bytes);
    GlobalFree(mem);
    return fresh;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem) return nullptr;
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Returning the handle itself signals failure, since null means success.
        return mem;
    }
    header->magic = 0;
    std::free(header);
    return nullptr;
}

// Hands back the block's own address without counting locks, whatever flags it was allocated with.
LPVOID GlobalLock(HGLOBAL mem) {
    if (!HeaderOf(mem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return mem;
}

// The result is FALSE for good and bad handles alike, and a good one leaves the last error as it
// was; to tell them apart, clear the last error first.
BOOL GlobalUnlock(HGLOBAL mem) {
    if (!HeaderOf(mem)) SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;  // fixed blocks are never locked: nothing is left locked
}

// Gives the size asked for, without the header. Zero is also the answer for a valid empty block.
SIZE_T GlobalSize(HGLOBAL mem) {
    BlockHeader* header = HeaderOf(mem);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return header->size;
}
