// The plug-in's peak heap per device context, one page and ten: every
// allocation of the process is counted while the instance lives (the
// spooler's job is started before and its data discarded). Goal: at most the
// band surface plus 64 KiB, the same for one page or ten.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>

#include "render_bench_support.h"

// Puts its own malloc, calloc, realloc and free in front of glibc's allocator for the whole
// process, and adds up usable block sizes in a running total with a high-water mark. The benchmark
// zeroes both, counts during the life of one device context and then reads the mark. Printer
// setup, job start and job end run with counting off, so their allocations stay out of the figure.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void Count(long long delta) {
    if (!counting.load(std::memory_order_relaxed)) return;
    const long long now = live.fetch_add(delta) + delta;
    long long top = peak.load();
    // A failed exchange reloads top, so the loop ends either when this thread stores its total or
    // when another thread has already recorded one at least as high.
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    if (p) Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    void* p = __libc_calloc(n, size);
    if (p) Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
extern "C" void* realloc(void* old, std::size_t size) {
    // Read before the call, because realloc may free the old block. Growing from 100 usable bytes
    // to 260 then adds 160.
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (p) Count(static_cast<long long>(malloc_usable_size(p)) - before);
    return p;
}
extern "C" void free(void* p) {
    // The usable size again, so that what was added on allocation comes off; it must be read while
    // the block still exists.
    if (p) Count(-static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

namespace luma::render::bench {
namespace {

void BM_PeakHeapPerInstance(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const int pages = static_cast<int>(state.range(1));
    BenchPrinter printer(model);
    const auto record = Record(printer.Handle(), 294, model == 1 ? 2 : 1, true);
    static luma::host::RenderPlugin plugin;
    long long worst = 0, surface = 0;
    for (auto _ : state) {
        std::uint64_t written = 0;
        const DWORD job = printer.StartJob(written);
        live = 0;
        peak = 0;
        counting = true;
        {
            luma::host::DeviceContext dc(plugin, printer.Handle(), &record.dmPublic);
            surface = dc.Surface()->cjBits;
            dc.StartDoc(u"heap", job);
            for (int i = 0; i < pages; ++i) dc.PrintPage(nullptr);
            dc.EndDoc();
        }
        // The context's destructor has run by now, still counted and before the job ends.
        counting = false;
        worst = std::max(worst, peak.load());
        printer.EndJob(job);
    }
    state.counters["peak_KiB"] = static_cast<double>(worst) / 1024.0;
    state.counters["surface_KiB"] = static_cast<double>(surface) / 1024.0;
    state.counters["over_surface_KiB"] = static_cast<double>(worst - surface) / 1024.0;
    state.SetLabel(std::string(model == 1 ? "SCSI W landscape" : "block W portrait") +
                   ", colour on");
}
BENCHMARK(BM_PeakHeapPerInstance)
    ->Args({2, 1})
    ->Args({2, 10})
    ->Args({1, 1})
    ->Args({1, 10})
    ->Iterations(3);

}  // namespace
}  // namespace luma::render::bench

BENCHMARK_MAIN();
