// The job-stream inspector on arbitrary bytes: it must report or accept,
// never read outside its input, and never allocate a sheet beyond its limit.
// The first byte chooses whether sheets are laid out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/inspect/job_inspect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    luma::render::inspect::DecodeOptions options;
    options.buildSheets = (data[0] & 1) != 0;
    options.maxSheetDots = 4u * 1000 * 1000;
    const auto result =
        luma::render::inspect::DecodeJobStream(std::span(data + 1, size - 1), options);
    if (!result.job && !result.error) __builtin_trap();
    if (result.error && result.error->offset > size - 1) __builtin_trap();
    if (result.job)
        for (const auto& page : result.job->pages)
            if (page.sheet &&
                page.sheet->rgb.size() != std::size_t(page.sheet->width * page.sheet->height * 3))
                __builtin_trap();
    return 0;
}
