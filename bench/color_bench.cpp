// The colour stage on a whole "W" page (1892 × 2788, 24-bit), beside a plain
// memcpy of the same bytes and libvips' vips_maplut on one thread, all in one
// run. The rendering plug-in processes the page in bands of 184 rows with a
// fresh engine per band, so the page figures include building the tables for
// every band. At the end the run prints the ratios that matter:
//   fused colour stage / memcpy        (goal: at most 2.5)
//   fused colour stage / vips_maplut   (goal: at most 0.5)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "color/bitmap24.h"
#include "color/color_engine.h"
#include "platform/resource.h"
#include "ratio_reporter.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace {

using namespace luma::color;

constexpr int kWidth = 1892;
constexpr int kHeight = 2788;
constexpr int kBandRows = 184;
const std::size_t kStride = RowStride24(kWidth);
const std::size_t kPageBytes = kStride * kHeight;

// A photo-like page: smooth colour gradients with soft blobs and a little
// grain, so that the table lookups see the spread of values a photo has.
const std::vector<BYTE>& PhotoPage() {
    static const std::vector<BYTE> page = [] {
        std::vector<BYTE> bytes(kPageBytes);
        std::uint32_t state = 0x9E3779B9u;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const int grain = static_cast<int>(state & 15) - 8;
                const int dx = x - kWidth / 3, dy = y - kHeight / 2;
                const int blob =
                    90 - static_cast<int>(
                             (static_cast<long>(dx) * dx + static_cast<long>(dy) * dy) / 20000);
                auto clamp = [](int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); };
                BYTE* px = bytes.data() + static_cast<std::size_t>(y) * kStride +
                           static_cast<std::size_t>(x) * 3;
                px[0] = clamp(40 + x * 150 / kWidth + grain + (blob > 0 ? blob : 0));
                px[1] = clamp(60 + y * 120 / kHeight + grain);
                px[2] = clamp(200 - (x + y) * 150 / (kWidth + kHeight) + grain +
                              (blob > 0 ? blob / 2 : 0));
            }
        }
        return bytes;
    }();
    return page;
}

HMODULE RenderModule() {
    static const HMODULE module = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender.so");
    return module;
}

// Settings that exercise every step: gamma, contrast and brightness, and a
// spline curve per channel (the most expensive tables to build).
ColorAdjust BenchAdjust() {
    ColorAdjust a;
    ResetColorAdjust(a);
    a.adjust = 1;
    const SHORT gamma[3] = {1, -2, 3}, contrast[3] = {20, -30, 10}, brightness[3] = {-8, 12, 4};
    for (int c = 0; c < 3; ++c) {
        a.gamma[c] = gamma[c];
        a.contrast[c] = contrast[c];
        a.brightness[c] = brightness[c];
    }
    return a;
}

ToneCurveSet BenchCurves() {
    ToneCurveSet set;
    ResetToneCurveSet(set);
    set.adjust = 1;
    set.eachColor = 1;
    const BYTE mids[4][3] = {{60, 128, 200}, {50, 140, 210}, {70, 120, 190}, {64, 128, 192}};
    for (int k = 0; k < 4; ++k) {
        ToneCurve& c = set.curves[k];
        c.count = 5;
        const BYTE in[5] = {0, 64, 128, 192, 255};
        const BYTE out[5] = {0, mids[k][0], mids[k][1], mids[k][2], 255};
        std::memcpy(c.inputs, in, 5);
        std::memcpy(c.outputs, out, 5);
    }
    return set;
}

BITMAPINFOHEADER BandHeader(int rows) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kWidth;
    h.biHeight = rows;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(kStride * static_cast<std::size_t>(rows));
    return h;
}

// Runs `apply` on every band of the page with a freshly built engine.
template <typename Apply>
void ForEachBand(BYTE* page, const ColorAdjust& adjust, const ToneCurveSet& curves, Apply apply) {
    const GammaTableSource gamma = GammaTableSource::Rendering(RenderModule());
    for (int top = 0; top < kHeight; top += kBandRows) {
        const int rows = top + kBandRows <= kHeight ? kBandRows : kHeight - top;
        const BITMAPINFOHEADER header = BandHeader(rows);
        std::unique_ptr<ColorEngine> engine = ColorEngine::Create();
        engine->SetColorAdjust(adjust, gamma);
        engine->LoadCurves(curves);
        apply(*engine, header, page + static_cast<std::size_t>(top) * kStride);
    }
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPageBytes));
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<BYTE>& source = PhotoPage();
    std::vector<BYTE> target(kPageBytes, 1);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kPageBytes);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target.data());
    SetBytes(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_ColorStageFused(benchmark::State& state) {
    std::vector<BYTE> page = PhotoPage();
    const ColorAdjust adjust = BenchAdjust();
    const ToneCurveSet curves = BenchCurves();
    for (auto _ : state) {
        ForEachBand(page.data(), adjust, curves,
                    [](const ColorEngine& e, const BITMAPINFOHEADER& h, BYTE* bits) {
                        e.ApplyAdjustAndCurves(&h, bits);
                    });
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_ColorStageFused)->Unit(benchmark::kMillisecond);

void BM_ColorStageTwoWalks(benchmark::State& state) {
    std::vector<BYTE> page = PhotoPage();
    const ColorAdjust adjust = BenchAdjust();
    const ToneCurveSet curves = BenchCurves();
    for (auto _ : state) {
        ForEachBand(page.data(), adjust, curves,
                    [](const ColorEngine& e, const BITMAPINFOHEADER& h, BYTE* bits) {
                        e.ApplyAdjustTables(&h, bits);
                        e.ApplyCurves(&h, bits);
                    });
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_ColorStageTwoWalks)->Unit(benchmark::kMillisecond);

// A plain byte loop through composed tables, for comparison with the
// engine's word-wise walk.
void BM_NaiveFusedLoop(benchmark::State& state) {
    std::vector<BYTE> page = PhotoPage();
    BYTE tables[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) tables[c][v] = static_cast<BYTE>(255 - v);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = page.data() + static_cast<std::size_t>(y) * kStride;
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = tables[0][row[3 * x]];
                row[3 * x + 1] = tables[1][row[3 * x + 1]];
                row[3 * x + 2] = tables[2][row[3 * x + 2]];
            }
        }
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}
BENCHMARK(BM_NaiveFusedLoop)->Unit(benchmark::kMillisecond);

// The tables one band needs, built from scratch: what every band pays before
// its pixels are touched.
void BM_BandTables(benchmark::State& state) {
    const ColorAdjust adjust = BenchAdjust();
    const ToneCurveSet curves = BenchCurves();
    const GammaTableSource gamma = GammaTableSource::Rendering(RenderModule());
    for (auto _ : state) {
        std::unique_ptr<ColorEngine> engine = ColorEngine::Create();
        engine->SetColorAdjust(adjust, gamma);
        engine->LoadCurves(curves);
        benchmark::DoNotOptimize(engine->Tables().red[0]);
    }
}
BENCHMARK(BM_BandTables)->Unit(benchmark::kMicrosecond);

// One band's pixels through the composed tables, without building them.
void BM_BandApply(benchmark::State& state) {
    std::vector<BYTE> page = PhotoPage();
    std::unique_ptr<ColorEngine> engine = ColorEngine::Create();
    engine->SetColorAdjust(BenchAdjust(), GammaTableSource::Rendering(RenderModule()));
    engine->LoadCurves(BenchCurves());
    const BITMAPINFOHEADER header = BandHeader(kBandRows);
    for (auto _ : state) {
        engine->ApplyAdjustAndCurves(&header, page.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BandApply)->Unit(benchmark::kMicrosecond);

void BM_VipsMaplut(benchmark::State& state) {
    const std::vector<BYTE>& page = PhotoPage();
    // The same composed tables as the engine uses, one LUT band per image band
    // (blue, green, red in memory order).
    std::unique_ptr<ColorEngine> engine = ColorEngine::Create();
    engine->SetColorAdjust(BenchAdjust(), GammaTableSource::Rendering(RenderModule()));
    engine->LoadCurves(BenchCurves());
    BYTE lut[256 * 3];
    for (int v = 0; v < 256; ++v) {
        lut[3 * v] = engine->Curves().curves[kBlue].table[engine->Tables().blue[v]];
        lut[3 * v + 1] = engine->Curves().curves[kGreen].table[engine->Tables().green[v]];
        lut[3 * v + 2] = engine->Curves().curves[kRed].table[engine->Tables().red[v]];
    }
    VipsImage* lutImage = vips_image_new_from_memory(lut, sizeof lut, 256, 1, 3, VIPS_FORMAT_UCHAR);
    VipsImage* in =
        vips_image_new_from_memory(page.data(), kPageBytes, kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
    if (lutImage == nullptr || in == nullptr) {
        state.SkipWithError("libvips could not wrap the page");
        return;
    }
    {
        // The same bytes as the engine's, or the comparison means nothing.
        std::vector<BYTE> ours = page;
        const BITMAPINFOHEADER header = BandHeader(kHeight);
        engine->ApplyAdjustAndCurves(&header, ours.data());
        VipsImage* out = nullptr;
        std::size_t size = 0;
        void* theirs = vips_maplut(in, &out, lutImage, nullptr) == 0
                           ? vips_image_write_to_memory(out, &size)
                           : nullptr;
        const bool same =
            theirs != nullptr && size == kPageBytes && std::memcmp(theirs, ours.data(), size) == 0;
        g_free(theirs);
        if (out != nullptr) g_object_unref(out);
        if (!same) {
            state.SkipWithError("vips_maplut does not give the engine's bytes");
            g_object_unref(in);
            g_object_unref(lutImage);
            return;
        }
    }
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (vips_maplut(in, &out, lutImage, nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        std::size_t size = 0;
        void* pixels = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        g_object_unref(out);
    }
    g_object_unref(in);
    g_object_unref(lutImage);
    SetBytes(state);
}
BENCHMARK(BM_VipsMaplut)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Freed page buffers go back to the heap instead of the system, so that
    // libvips' output buffer does not pay fresh page faults every iteration.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "libvips did not start\n");
        return 1;
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0);

    using luma::bench::Goal;
    benchmark::Initialize(&argc, argv);
    luma::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n(libvips and the colour stage on one thread)");
    reporter.PrintGoals({
        Goal{"fused colour stage / memcpy", "BM_ColorStageFused", "BM_Memcpy", "", 2.5},
        Goal{"two walks / memcpy", "BM_ColorStageTwoWalks", "BM_Memcpy", "", 0},
        Goal{"plain byte loop / memcpy", "BM_NaiveFusedLoop", "BM_Memcpy", "", 0},
        Goal{"fused colour stage / vips_maplut", "BM_ColorStageFused", "BM_VipsMaplut", "", 0.5},
        Goal{"building a band's tables / applying them", "BM_BandTables", "BM_BandApply", "", 0},
    });
    vips_shutdown();
    return 0;
}
