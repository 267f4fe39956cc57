// Makes the process's allocations fail on purpose: the global operator new of
// the test program throws std::bad_alloc at the chosen allocation.
#pragma once

#include <cstddef>

namespace luma::portmon::testing {

// From now on, the allocation with this index (0 = the next one) fails; the
// ones after it succeed again.
void FailAllocation(std::size_t index);
// No allocation fails any more.
void StopFailingAllocations();
// True once the chosen allocation has been made to fail.
bool AllocationFailed();

}  // namespace luma::portmon::testing
