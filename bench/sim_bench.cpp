// How fast the simulated printers take a page, beside a memcpy of the same
// bytes: the monitors' own benchmarks run through them, so the printers must
// not be what limits a job's throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sim/bytes.h"
#include "sim/lpt_printer.h"
#include "sim/png_file.h"
#include "sim/scsi_printer.h"
#include "sim/sheet.h"

namespace {

using namespace luma::sim;

// Times two simulated printers and the sheet writer against plain copies and raw file writes. Each
// benchmark builds its input before the timed loop, and a printer or writer object then serves all
// iterations of its run. The parallel-port page and its memcpy baseline share the builder and the
// 64 KiB chunking, while the PNG and raw runs share one generated sheet, so each pair can be
// compared directly. The two constants here give the page size for all of them: 1892 dots per
// line, 2788 lines.
constexpr std::uint16_t kHead = 1892;
constexpr std::uint16_t kFeed = 2788;

// Pads a command to the fixed 64-byte block with zeros. The head must not exceed 64 bytes, because
// the copy does not check the room.
std::vector<std::uint8_t> Block(std::initializer_list<std::uint8_t> head) {
    std::vector<std::uint8_t> block(64, 0);
    std::copy(head.begin(), head.end(), block.begin());
    return block;
}

// A "W" page in the block command set, turned or not, bands of 184 rows.
std::vector<std::uint8_t> BlockPage(bool turn) {
    // Turning swaps the sides, so the same number of dots arrives as fewer, longer rows: 1892 rows
    // of 2788 instead of 2788 rows of 1892.
    const std::uint16_t width = turn ? kFeed : kHead;
    const std::uint16_t height = turn ? kHead : kFeed;
    std::vector<std::uint8_t> s(64, 0);
    auto add = [&s](const std::vector<std::uint8_t>& b) { s.insert(s.end(), b.begin(), b.end()); };
    add(Block({0x1B, 0x5A, 0x43}));
    auto p20 = Block({0x20, 0x2E, 0, 0x0A, 0x10});
    WriteBe16(p20, 12, width);
    WriteBe16(p20, 14, height);
    add(Block({0x1B, 0x57}));
    add(p20);
    auto p21 = Block({0x21, 0x2E, 0, 0, 0, 0xA0});
    p21[25] = turn ? 1 : 0;
    p21[26] = 1;
    add(Block({0x1B, 0x57}));
    add(p21);
    for (std::uint16_t y = 0; y < height; y += 184) {
        // The last band is shorter: 2788 rows make 15 bands of 184 and one of 28; turned, 1892
        // rows make 10 and one of 52.
        const std::uint16_t h = static_cast<std::uint16_t>(std::min<int>(184, height - y));
        auto band = Block({0x1B, 0x5A, 0x54});
        // The band header carries the first row, the row width and the row count as 16-bit fields;
        // they must agree with the number of data bytes that follow.
        WriteBe16(band, 5, y);
        WriteBe16(band, 7, width);
        WriteBe16(band, 9, h);
        add(band);
        const std::size_t n = static_cast<std::size_t>(width) * h * 3;
        for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>(i * 7));
        // Image data is filled up to whole 64-byte blocks so that the next command starts on a
        // block boundary. A full unturned band has 1892 x 184 x 3 = 1044384 bytes, which leaves 32
        // over and gets 32 zeros.
        if (n % 64) s.insert(s.end(), 64 - n % 64, 0);
    }
    add(Block({0x1B, 0x50}));
    s.insert(s.end(), 512, 0);
    return s;
}

void BM_MemcpyBaseline(benchmark::State& state) {
    const auto page = BlockPage(false);
    std::vector<std::uint8_t> copy(page.size());
    for (auto _ : state) {
        for (std::size_t at = 0; at < page.size(); at += 65536)
            std::memcpy(copy.data() + at, page.data() + at,
                        std::min<std::size_t>(65536, page.size() - at));
        // Makes the copied buffer count as used, so that the optimizer cannot drop the memcpy
        // being timed.
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// Arguments: turned (0/1), image data laid on the sheet (1) or ignored (0).
void BM_LptPrinterTakesAPage(benchmark::State& state) {
    // The page is a complete job from first command to trailing zeros, so iterations can send it
    // back to back to the same printer.
    const auto page = BlockPage(state.range(0) != 0);
    auto output = std::make_shared<PrintOutput>();
    output->SetKeptSheets(0);
    LptPrinter printer({}, output);
    printer.SetImageDataIgnored(state.range(1) == 0);
    for (auto _ : state) {
        for (std::size_t at = 0; at < page.size(); at += 65536)
            printer.Write(
                std::span(page).subspan(at, std::min<std::size_t>(65536, page.size() - at)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// One plane of a "W" page in 32768-byte image writes.
void BM_ScsiPrinterTakesAPlane(benchmark::State& state) {
    auto output = std::make_shared<PrintOutput>();
    output->SetKeptSheets(0);
    ScsiPrinter printer({}, output);
    auto p20 = std::vector<std::uint8_t>(48, 0);
    p20[0] = 0x20, p20[1] = 0x2E, p20[3] = 0x0A;
    WriteBe16(p20, 12, kHead);
    WriteBe16(p20, 14, kFeed);
    // Byte 4 of the select command is the parameter length and must match the 48-byte lists sent
    // with it.
    const std::vector<std::uint8_t> select{0x15, 0, 0, 0, 48, 0}, endSetup{0x19, 0, 0, 0, 0, 0};
    printer.Execute(select, luma::devices::ScsiDataDirection::Out, p20);
    printer.Execute(endSetup, luma::devices::ScsiDataDirection::None, {});
    auto plane = std::vector<std::uint8_t>(48, 0);
    plane[0] = 0x20, plane[1] = 0x2E, plane[4] = 0x10, plane[19] = 1;
    printer.Execute(select, luma::devices::ScsiDataDirection::Out, plane);
    // Only whole lines go into a write: 32768 / 1892 gives 17 lines, or 32164 bytes. 2788 / 17 is
    // exactly 164, so the writes cover the plane without a remainder.
    const std::uint16_t lines = 32768 / kHead;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(lines) * kHead, 0x5A);
    for (auto _ : state) {
        for (std::uint16_t y = 0; y + lines <= kFeed; y += lines) {
            std::vector<std::uint8_t> cdb{0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            WriteBe16(cdb, 4, kHead);
            WriteBe16(cdb, 6, y);
            WriteBe16(cdb, 8, lines);
            printer.Execute(cdb, luma::devices::ScsiDataDirection::Out, data);
        }
    }
    // Uses the same whole-number division as the loop, so the count matches the bytes sent even if
    // the page size stops being a multiple of the lines per write.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * (kFeed / lines) * data.size()));
}

// A "W" sheet with smooth photo-like planes and a little grain, written as
// the printers write their sheets, beside the raw bytes written to the same
// folder: the encoder must not dominate a print.
Sheet PhotoLikeSheet() {
    Sheet sheet(kHead, kFeed);
    std::uint32_t grain = 12345;
    for (int channel = 0; channel < 3; ++channel) {
        auto plane = sheet.MutablePlane(channel);
        for (std::size_t y = 0; y < kFeed; ++y)
            for (std::size_t x = 0; x < kHead; ++x) {
                // A fixed seed and wrapping 32-bit arithmetic give the same grain on every run, so
                // the PNG and raw benchmarks write identical pixels.
                grain = grain * 1103515245u + 12345u;
                const double v = 128 +
                                 60 * std::sin((x + 40.0 * channel) / 97.0) * std::cos(y / 131.0) +
                                 30 * std::sin((x + y) / 23.0);
                // The waves stay within 128 ± 90 and the grain adds 0 to 7, so values run from 38
                // to 225; the clamp matters only if the amplitudes grow. The grain comes from high
                // bits because the low bits of such a generator repeat quickly.
                plane[y * kHead + x] =
                    static_cast<std::uint8_t>(std::clamp(v + ((grain >> 24) & 7), 0.0, 255.0));
            }
    }
    return sheet;
}

std::filesystem::path BenchFolder() {
    const char* dir = std::getenv("LUMA_BENCH_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

// As a filing thread writes: one writer, its buffers kept from sheet to sheet.
void BM_SheetPng(benchmark::State& state) {
    const Sheet sheet = PhotoLikeSheet();
    const auto path = BenchFolder() / "sim_bench_sheet.png";
    SheetPngWriter writer;
    for (auto _ : state) {
        if (!writer.Write(path, sheet)) state.SkipWithError("cannot write the sheet");
    }
    // Reports the size of the last file written, so it must be read before the file is removed.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_SheetRawBaseline(benchmark::State& state) {
    const Sheet sheet = PhotoLikeSheet();
    const auto path = BenchFolder() / "sim_bench_sheet.raw";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (int channel = 0; channel < 3 && f; ++channel)
            std::fwrite(sheet.Plane(channel).data(), 1, sheet.Plane(channel).size(), f);
        // Closing is part of the timed work because it flushes what is still buffered. The null
        // test comes first, so fclose never receives a null file.
        if (!f || std::fclose(f) != 0) state.SkipWithError("cannot write the raw sheet");
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);
// Pairs are turned, then dots: both orientations with the image data laid down, and the unturned
// page with it ignored, which shows the cost of the laying by difference.
BENCHMARK(BM_LptPrinterTakesAPage)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->ArgNames({"turned", "dots"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScsiPrinterTakesAPlane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetRawBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetPng)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
