// The rendering plug-in's and the host's speed, as ratios in one run (the
// goals are printed at the end):
//  * a whole "W" page through the hooks, each command set, colour processing
//    off and on, beside a memcpy of the page's bytes;
//  * `lumetra render` of a W-sized and of a 12-megapixel JPEG beside djpeg of
//    the same file, both started as processes, in turns;
//  * one more page of `lumetra print --clock virtual` (five pages less one,
//    by four) beside djpeg of its 12-megapixel photo.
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
#include "ratio_reporter.h"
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
    MemcpyYardstick yardstick(kPageBytes);
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const double copy = yardstick.Seconds();
        const DWORD job = printer.StartJob(written);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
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
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The photos made for this run, removed at its end.
std::vector<std::filesystem::path>& MadePhotos() {
    static std::vector<std::filesystem::path> made;
    return made;
}

// A photo-like JPEG: smooth gradients with fine noise, quality 92.
std::filesystem::path MakePhoto(long width, long height, const char* name) {
    auto file = std::filesystem::temp_directory_path() /
                ("lumetra-bench-" + std::to_string(getpid()) + "-" + name + ".jpg");
    MadePhotos().push_back(file);
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    std::mt19937 noise(5);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            const int n = static_cast<int>(noise() % 9) - 4;
            p[0] = static_cast<std::uint8_t>(std::clamp<long>(x * 255 / width + n, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp<long>(y * 255 / height + n, 0, 255));
            p[2] = static_cast<std::uint8_t>(
                std::clamp<long>(((x / 40 + y / 40) % 2) * 120 + 60 + n, 0, 255));
        }
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    FILE* out = std::fopen(file.c_str(), "wb");
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(width),
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3, c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[c.next_scanline * std::size_t(width) * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::fclose(out);
    jpeg_destroy_compress(&c);
    return file;
}

// A W-sized photo (it lands on the page dot for dot) and a 12-megapixel
// camera photo (4032 x 3024, scaled onto the page).
const std::filesystem::path& PhotoFile() {
    static const std::filesystem::path path = MakePhoto(kW, kH, "w");
    return path;
}
const std::filesystem::path& CameraPhotoFile() {
    static const std::filesystem::path path = MakePhoto(4032, 3024, "12mpx");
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

// Where the process benchmarks write: tmpfs where there is one, so that
// what is measured is the programs and not a disk.
std::filesystem::path ScratchFolder() {
    return std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                     : std::filesystem::temp_directory_path();
}

double RunSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return Seconds(std::chrono::steady_clock::now() - start);
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// `lumetra render` against djpeg of the same file, both started as processes,
// in turns; the ratio is the program's cost over decoding the photo alone.
// Arguments: the photo (0 W-sized, 1 12 Mpx); djpeg's output (0 /dev/null,
// 1 a PPM beside the job). Each output is removed before its run, so that
// neither run pays for freeing the one before.
void BM_LumetraRenderVsDjpeg(benchmark::State& state) {
    const bool camera = state.range(0) == 1;
    const bool ppm = state.range(1) == 1;
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("needs djpeg");
        return;
    }
    const auto base = ScratchFolder() / ("lumetra-bench-" + std::to_string(getpid()));
    const std::filesystem::path photo = base.string() + ".jpg", job = base.string() + ".job",
                                picture = base.string() + ".ppm";
    std::filesystem::copy_file(camera ? CameraPhotoFile() : PhotoFile(), photo,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string render = Quoted(LUMETRA_PROGRAM) + " -q --state " +
                               Quoted(base.string() + "-state") + " render " + Quoted(photo) +
                               " --paper W -o " + Quoted(job);
    const std::string djpeg = "djpeg -outfile " +
                              (ppm ? Quoted(picture) : std::string("/dev/null")) + " " +
                              Quoted(photo);
    state.SetLabel(std::string(camera ? "12 Mpx" : "W-sized") + ", djpeg to " +
                   (ppm ? "a PPM" : "/dev/null") + ", in " + ScratchFolder().string());
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(picture);
        std::filesystem::remove(job);
        state.ResumeTiming();
        const double decode = RunSeconds(djpeg);
        const double rendered = RunSeconds(render);
        if (decode <= 0 || rendered <= 0) {
            state.SkipWithError("djpeg or lumetra render failed");
            break;
        }
        ratios.push_back(rendered / decode);
    }
    for (const auto& file : {photo, job, picture}) std::filesystem::remove(file);
    std::filesystem::remove_all(base.string() + "-state");
    state.counters["x_djpeg"] = Median(ratios);
}
BENCHMARK(BM_LumetraRenderVsDjpeg)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// One more page of `lumetra print --clock virtual` on the USB printer: the
// five-page job less the one-page job, by four, over djpeg of the photo, the
// three run in turns. The printouts go to tmpfs with the state.
void BM_PrintOneMorePageVsDjpeg(benchmark::State& state) {
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("needs djpeg");
        return;
    }
    const auto folder = ScratchFolder() / ("lumetra-bench-pages-" + std::to_string(getpid()));
    const std::string photo = " " + Quoted(CameraPhotoFile());
    auto print = [&](int pages) {
        std::string command =
            Quoted(LUMETRA_PROGRAM) + " -q --clock virtual --state " + Quoted(folder) + " print";
        for (int i = 0; i < pages; ++i) command += photo;
        return command + " --printer usb --paper W >/dev/null 2>&1";
    };
    const std::string one = print(1), five = print(5);
    const std::string djpeg = "djpeg -outfile /dev/null" + photo;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder / "printouts");
        state.ResumeTiming();
        const double decode = RunSeconds(djpeg);
        const double first = RunSeconds(one);
        const double all = RunSeconds(five);
        if (decode <= 0 || first <= 0 || all <= 0) {
            state.SkipWithError("djpeg or lumetra print failed");
            break;
        }
        ratios.push_back((all - first) / 4 / decode);
    }
    std::filesystem::remove_all(folder);
    state.counters["x_djpeg"] = Median(ratios);
}
BENCHMARK(BM_PrintOneMorePageVsDjpeg)->Unit(benchmark::kMillisecond)->Iterations(15);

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
    using luma::bench::Goal;
    const int status = luma::bench::RunWithGoals(
        argc, argv,
        {
            Goal{"block form, colour on / memcpy", "BM_WPageThroughTheHooks/2/1/1", "", "x_memcpy",
                 2.0},
            Goal{"SCSI quarter-turned (landscape), colour on / memcpy",
                 "BM_WPageThroughTheHooks/1/2/1", "", "x_memcpy", 4.0},
            Goal{"lumetra render W-sized / djpeg to /dev/null", "BM_LumetraRenderVsDjpeg/0/0", "",
                 "x_djpeg", 1.25},
            Goal{"lumetra render 12 Mpx / djpeg to /dev/null", "BM_LumetraRenderVsDjpeg/1/0", "",
                 "x_djpeg", 1.25},
            Goal{"lumetra render W-sized / djpeg to a PPM", "BM_LumetraRenderVsDjpeg/0/1", "",
                 "x_djpeg", 1.0},
            Goal{"lumetra render 12 Mpx / djpeg to a PPM", "BM_LumetraRenderVsDjpeg/1/1", "",
                 "x_djpeg", 1.0},
            Goal{"one more page of print --clock virtual / djpeg (12 Mpx)",
                 "BM_PrintOneMorePageVsDjpeg", "", "x_djpeg", 1.5},
        });
    for (const auto& photo : luma::render::bench::MadePhotos()) std::filesystem::remove(photo);
    return status;
}
