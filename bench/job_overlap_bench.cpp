// A print job's wall time on the real clock against what no spooler can
// save: the designed waits of the port's monitor and its printer (the same
// job on the virtual clock, where only they pass) and one page's render
// (decoding, starting the job and rendering the first page come before a
// byte can go to the printer). Delivering page n while page n + 1 is read
// and rendered brings a job of four 12-Mpx JPEG photos on paper W to
// within 1.2 x of that (goal), on both models. The three are measured in
// each iteration, one after the other.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/photo_input.h"
#include "host/core/photo_job.h"
#include "host/core/print_job.h"
#include "host/core/printer_lookup.h"
#include "host/simulated/simulated_printers.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "ratio_reporter.h"
#include "tests/support/photo_files.h"

namespace luma::host {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 4;
// 12 Mpx in paper W's proportions (1892 x 2788 dots).
constexpr long kPhotoWidth = 2870, kPhotoHeight = 4230;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A state folder of its own with the simulated printers, and the photo: smooth
// gradients with fine noise, as a camera's JPEG at quality 92.
struct BenchState {
    BenchState() {
        context.stateDir =
            fs::temp_directory_path() / ("lumetra-overlap-" + std::to_string(getpid()));
        fs::remove_all(context.stateDir);
        fs::create_directories(context.stateDir);
        context.quiet = true;
        context.Apply();
        luma::msgbox::MessageBoxes::Instance().SetResponder(
            std::make_shared<luma::msgbox::ScriptedResponder>(IDCANCEL));
        Image image = MakeImage(kPhotoWidth, kPhotoHeight);
        unsigned noise = 5;
        for (long y = 0; y < kPhotoHeight; ++y)
            for (long x = 0; x < kPhotoWidth; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>(noise >> 28) - 8;
                std::uint8_t* p = image.Pixel(x, y);
                p[0] =
                    static_cast<std::uint8_t>(std::clamp<long>(x * 255 / kPhotoWidth + n, 0, 255));
                p[1] =
                    static_cast<std::uint8_t>(std::clamp<long>(y * 255 / kPhotoHeight + n, 0, 255));
                p[2] = static_cast<std::uint8_t>(
                    std::clamp<long>(((x / 60 + y / 60) % 2) * 120 + 60 + n, 0, 255));
            }
        photo = context.stateDir / "photo.jpg";
        testing::WriteFile(photo, testing::JpegFile(image, {}, 92));
        SimulatedChoices choices;
        choices.printouts = context.stateDir / "printouts";
        AttachSimulatedPrinters(context, choices);
    }
    ~BenchState() {
        std::error_code ignored;
        fs::remove_all(context.stateDir, ignored);
    }
    HostContext context;
    fs::path photo;
};

BenchState& State() {
    static BenchState state;
    return state;
}

PrintRequest FourPages(const char* printer) {
    PrintRequest request;
    request.images.assign(kPages, State().photo);
    request.printer = printer;
    request.options.paper = "W";
    return request;
}

// What a job does before its delivery can start, as `lumetra print` does it.
double OnePageSeconds(const char* printer) {
    const auto start = std::chrono::steady_clock::now();
    Photo photo = ReadPhoto(State().photo, PhotoChoices{});
    PrintOptions options;
    options.paper = "W";
    options.portrait = true;  // as the photo's own orientation chooses
    const JobStart jobStart{
        ResolvePrinter(printer).name, u"photo.jpg", State().context.stateDir / "spool", 1, {}};
    const auto job = PrintJob::ToRender(jobStart, options);
    job->Page(photo.image);
    const double seconds = SecondsSince(start);
    job->Abort();
    return seconds;
}

// The ticks that pass on the virtual clock: only the designed waits take any.
double DesignedWaitSeconds(const char* printer, benchmark::State& state) {
    auto& clock = luma::clock::Clock::Instance();
    clock.UseVirtualClock();
    double seconds = 0;
    {
        luma::clock::ParticipantScope participant;
        const std::uint64_t start = clock.Now();
        const PrintSummary summary = RunPrint(FourPages(printer), State().context, {});
        seconds = static_cast<double>(clock.Now() - start) / 1000;
        if (summary.failure) state.SkipWithError(summary.FailureText().c_str());
    }
    clock.UseRealClock();
    return seconds;
}

double RealClockSeconds(const char* printer, benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    const PrintSummary summary = RunPrint(FourPages(printer), State().context, {});
    const double seconds = SecondsSince(start);
    if (summary.failure) state.SkipWithError(summary.FailureText().c_str());
    return seconds;
}

// Argument: 0 the SCSI model, 1 the LPT/USB model on USB001.
void BM_FourPageJobAgainstItsWaitsAndOnePage(benchmark::State& state) {
    const char* printer = state.range(0) == 0 ? "SCSI" : "LPT/USB";
    for (auto _ : state) {
        const double page = OnePageSeconds(printer);
        const double waits = DesignedWaitSeconds(printer, state);
        const double wall = RealClockSeconds(printer, state);
        state.SetIterationTime(wall);
        state.counters["page_s"] = page;
        state.counters["waits_s"] = waits;
        state.counters["wall_s"] = wall;
        state.counters["x_waits_and_page"] = wall / (waits + page);
    }
    state.SetLabel(printer);
}
BENCHMARK(BM_FourPageJobAgainstItsWaitsAndOnePage)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace luma::host

int main(int argc, char** argv) {
    using luma::bench::Goal;
    const char* counter = "x_waits_and_page";
    return luma::bench::RunWithGoals(
        argc, argv,
        {Goal{"real-clock 4-page job / (designed waits + one page), SCSI",
              "BM_FourPageJobAgainstItsWaitsAndOnePage/0", "", counter, 1.2},
         Goal{"real-clock 4-page job / (designed waits + one page), USB",
              "BM_FourPageJobAgainstItsWaitsAndOnePage/1", "", counter, 1.2}});
}
