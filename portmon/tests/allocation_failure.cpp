/*
 * Replaces the global operators new and delete so that a test can make one chosen allocation fail.
 * FailAllocation arms a countdown, Allocate throws once when it is used up, and AllocationFailed
 * tells whether that point was reached. All threads share this state.
 */
#include "allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace luma::portmon::testing {
namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> remaining{0};
std::atomic<bool> failed{false};

void* Allocate(std::size_t size) {
    // fetch_sub gives the value before the subtraction, so index 0 fails the next allocation and
    // index 2 lets two pass first. While unarmed, && stops before the counter is touched.
    if (armed.load() && remaining.fetch_sub(1) == 0) {
        armed = false;
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void FailAllocation(std::size_t index) {
    failed = false;
    remaining = index;
    armed = true;
}

void StopFailingAllocations() { armed = false; }

bool AllocationFailed() { return failed.load(); }

}  // namespace luma::portmon::testing

void* operator new(std::size_t size) { return luma::portmon::testing::Allocate(size); }
void* operator new[](std::size_t size) { return luma::portmon::testing::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return luma::portmon::testing::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return luma::portmon::testing::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Allocate takes its memory from malloc, so these forms of delete must give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
