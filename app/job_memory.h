// The memory of a job is given back when the job ends. PAPPL runs each job
// on a thread of its own, and glibc's allocator keeps what such threads free:
// each thread's arena keeps its freed pages, and once a large buffer (a page,
// a band) has been freed the allocator raises its threshold for mapping
// buffers of their own, so that the next pages come from the arenas and
// stay there. Measured in bench/app_memory_bench.cpp.
#pragma once

namespace luma::app {

// Once, before any job: large buffers always mapped on their own (and
// unmapped when freed), few arenas.
void KeepJobMemoryReturnable();

// After each job: what the job freed goes back to the system.
void ReturnJobMemory();

}  // namespace luma::app
