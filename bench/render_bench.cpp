// The rendering plug-in's speed, as ratios in one run:
//  * a whole "W" page through the hooks, each command set, colour processing
//    off and on, beside a memcpy of the page's bytes (goals: block form with
//    colour on at most 3 x, SCSI form with its quarter-turned planes at most 6 x);
//  * rendering a W-sized JPEG into a job stream file beside decoding the same
//    file with libjpeg-turbo alone (goal: at most 1.5 x).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/core/image_io.h"
#include "host/core/output_file.h"
#include "render_bench_support.h"

namespace luma::render::bench {
namespace {

constexpr long kW = 1892, kH = 2788;
constexpr std::size_t kPageBytes = std::size_t(kW) * kH * 3;

void BM_MemcpyOfAWPage(benchmark::State& state) {
    std::vector<std::uint8_t> from(kPageBytes, 0x11), to(kPageBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPageBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}
BENCHMARK(BM_MemcpyOfAWPage)->Unit(benchmark::kMillisecond);

// model 1 or 2; orientation 1 or 2; colour 0 or 1.
void BM_WPageThroughTheHooks(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const auto orientation = static_cast<SHORT>(state.range(1));
    const bool color = state.range(2) != 0;
    BenchPrinter printer(model);
    const auto record = Record(printer.Handle(), 294, orientation, color);
    static luma::host::RenderPlugin plugin;
    luma::host::DeviceContext dc(plugin, printer.Handle(), &record.dmPublic);
    std::uint64_t written = 0;
    std::vector<std::uint8_t> from(kPageBytes, 0x11), to(kPageBytes, 0);
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kPageBytes);
        benchmark::DoNotOptimize(to.data());
        const double copy = Seconds(std::chrono::steady_clock::now() - start);
        const DWORD job = printer.StartJob(written);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        dc.StartDoc(u"bench", job);
        dc.PrintPage(nullptr);
        dc.EndDoc();
        ratios.push_back(Seconds(std::chrono::steady_clock::now() - start) / copy);
        state.PauseTiming();
        printer.EndJob(job);
        state.ResumeTiming();
    }
    state.counters["x_memcpy"] = Median(ratios);
    state.counters["stream_MB"] =
        static_cast<double>(written) / static_cast<double>(state.iterations()) / 1e6;
    state.SetLabel(std::string(model == 1 ? "SCSI" : "block") +
                   (orientation == 2 ? " landscape" : " portrait") +
                   (color ? ", colour on" : ", colour off"));
}
BENCHMARK(BM_WPageThroughTheHooks)
    ->Args({2, 1, 0})
    ->Args({2, 1, 1})
    ->Args({1, 2, 0})
    ->Args({1, 2, 1})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond);

// A W-sized photo-like JPEG: smooth gradients with fine noise, quality 92.
const std::filesystem::path& PhotoFile() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() /
                    ("lumetra-bench-" + std::to_string(getpid()) + ".jpg");
        std::vector<std::uint8_t> rgb(kPageBytes);
        std::mt19937 noise(5);
        for (long y = 0; y < kH; ++y)
            for (long x = 0; x < kW; ++x) {
                std::uint8_t* p = &rgb[(std::size_t(y) * kW + x) * 3];
                const int n = static_cast<int>(noise() % 9) - 4;
                p[0] = static_cast<std::uint8_t>(std::clamp<long>(x * 255 / kW + n, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp<long>(y * 255 / kH + n, 0, 255));
                p[2] = static_cast<std::uint8_t>(
                    std::clamp<long>(((x / 40 + y / 40) % 2) * 120 + 60 + n, 0, 255));
            }
        jpeg_compress_struct c{};
        jpeg_error_mgr errors{};
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        FILE* out = std::fopen(file.c_str(), "wb");
        jpeg_stdio_dest(&c, out);
        c.image_width = kW, c.image_height = kH, c.input_components = 3, c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 92, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = &rgb[c.next_scanline * std::size_t(kW) * 3];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        std::fclose(out);
        jpeg_destroy_compress(&c);
        return file;
    }();
    return path;
}

void BM_DecodeTheWJpeg(benchmark::State& state) {
    for (auto _ : state) {
        auto image = luma::host::ReadImage(PhotoFile());
        benchmark::DoNotOptimize(image.bgr.data());
    }
}
BENCHMARK(BM_DecodeTheWJpeg)->Unit(benchmark::kMillisecond);

// What `lumetra render photo.jpg -o JOB` does once the program runs: read and
// decode the photo, enable the plug-in's device context, render the page
// through the hooks and write the job stream file.
void BM_RenderTheWJpegIntoAFile(benchmark::State& state) {
    BenchPrinter printer(2);
    const auto record = Record(printer.Handle(), 294, 1, false);
    static luma::host::RenderPlugin plugin;
    // 0: the job file in the temporary folder (a disk file system here);
    // 1: in memory (tmpfs), which leaves out what the disk's file system costs.
    const bool inMemory = state.range(0) == 1;
    if (inMemory && !std::filesystem::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    const auto folder =
        inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    const auto out = folder / ("lumetra-bench-" + std::to_string(getpid()) + ".job");
    state.SetLabel(inMemory ? "job file in tmpfs" : "job file in " + folder.string());
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        {
            auto alone = luma::host::ReadImage(PhotoFile());
            benchmark::DoNotOptimize(alone.bgr.data());
        }
        const double decode = Seconds(std::chrono::steady_clock::now() - start);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        const luma::host::Image image = luma::host::ReadImage(PhotoFile());
        // As lumetra render writes: its own buffer, beside the name, renamed over it.
        luma::host::OutputFile file(out);
        luma::spooler::Spooler::Instance().SetNextJobSink(
            [&file](const std::uint8_t* data, std::size_t size) {
                return file.Write(data, size) ? size : 0;
            });
        std::u16string doc = u"photo.jpg";
        DOC_INFO_1W info{doc.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(printer.Handle(), 1, reinterpret_cast<LPBYTE>(&info));
        {
            luma::host::DeviceContext dc(plugin, printer.Handle(), &record.dmPublic);
            dc.StartDoc(doc, job);
            dc.PrintPage(&image);
            dc.EndDoc();
        }
        EndDocPrinter(printer.Handle());
        file.Commit();
        ratios.push_back(Seconds(std::chrono::steady_clock::now() - start) / decode);
        luma::spooler::Spooler::Instance().ForgetJob(job);
    }
    std::filesystem::remove(out);
    state.counters["x_decode"] = Median(ratios);
}
BENCHMARK(BM_RenderTheWJpegIntoAFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole program, started as a user starts it; the difference to the one
// above is the program's start and the plug-in's loading.
void BM_LumetraRenderProgram(benchmark::State& state) {
    const auto program = std::filesystem::path(LUMETRA_PROGRAM);
    const auto out = std::filesystem::temp_directory_path() /
                     ("lumetra-bench-" + std::to_string(getpid()) + "-p.job");
    std::string command(1, '\'');
    command.append(program.string()).append("' -q --state '");
    command.append((std::filesystem::temp_directory_path() / "lumetra-bench-state").string());
    command.append("' render '")
        .append(PhotoFile().string())
        .append("' --paper W -o '")
        .append(out.string());
    command.append(1, '\'');
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            auto alone = luma::host::ReadImage(PhotoFile());
            benchmark::DoNotOptimize(alone.bgr.data());
        }
        const double decode = Seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("lumetra render failed");
        ratios.push_back(Seconds(std::chrono::steady_clock::now() - start) / decode);
    }
    std::filesystem::remove(out);
    state.counters["x_decode"] = Median(ratios);
}
BENCHMARK(BM_LumetraRenderProgram)->Unit(benchmark::kMillisecond)->Iterations(10);

// The program against djpeg of the same file, both started as processes and
// writing their output into the same folder, in turns: the ratio is the
// program's cost over decoding the photo alone. 0: a disk folder; 1: tmpfs.
void BM_LumetraRenderVsDjpeg(benchmark::State& state) {
    const bool inMemory = state.range(0) == 1;
    const auto folder =
        inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::path("/var/tmp");
    if (!std::filesystem::is_directory(folder) ||
        std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("needs djpeg and the folder");
        return;
    }
    const auto base = folder / ("lumetra-bench-" + std::to_string(getpid()));
    const auto photo = base.string() + ".jpg";
    std::filesystem::copy_file(PhotoFile(), photo,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string render =
        "'" + std::string(LUMETRA_PROGRAM) + "' -q --state '" +
        (std::filesystem::temp_directory_path() / "lumetra-bench-state").string() + "' render '" +
        photo + "' --paper W -o '" + base.string() + ".job'";
    const std::string djpeg = "djpeg -outfile '" + base.string() + ".ppm' '" + photo + "'";
    state.SetLabel(inMemory ? "tmpfs" : folder.string());
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(djpeg.c_str()) != 0) state.SkipWithError("djpeg failed");
        const double decode = Seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        if (std::system(render.c_str()) != 0) state.SkipWithError("lumetra render failed");
        ratios.push_back(Seconds(std::chrono::steady_clock::now() - start) / decode);
    }
    for (const char* extension : {".jpg", ".job", ".ppm"})
        std::filesystem::remove(base.string() + extension);
    state.counters["x_djpeg"] = Median(ratios);
}
BENCHMARK(BM_LumetraRenderVsDjpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

// Peak memory of `lumetra print` of 1 and of 10 W pages, as the kernel
// accounts each finished run: a job streams page by page, so the figure
// must not grow with the pages (the simulated printer keeps its last four
// sheets, which the first pages fill).
void BM_PrintPeakMemory(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lumetra-bench-print-" + std::to_string(getpid()));
    std::string command = "'" + std::string(LUMETRA_PROGRAM) + "' -q --clock virtual --state '" +
                          folder.string() + "' print";
    for (int i = 0; i < pages; ++i) command += " '" + PhotoFile().string() + "'";
    command += " --printer usb --paper W >/dev/null 2>&1";
    long peakKiB = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            state.SkipWithError("lumetra print failed");
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_PrintPeakMemory)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace luma::render::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(luma::render::bench::PhotoFile());
    return 0;
}
