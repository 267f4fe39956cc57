// A "W" page of the SCSI command set through the port monitor's WritePort to
// the simulated printer, on the virtual clock so that the monitor's polls and
// pauses cost no time, beside a memcpy of the same bytes in the spooler's
// pieces made right before each page. The printer either lays the dots on its
// sheet or, as a host's benchmark has it (sim/README.md), checks the stream
// and leaves the dots: then what is measured is the monitor's delivery.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/resource.h"
#include "platform/scsi_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "portmon/monitor_entry.h"
#include "ratio_reporter.h"
#include "sim/scsi_printer.h"
#include "tests/support/scsi_job_stream.h"
#include "ui/framework/module_handle.h"

// Measures how long a port monitor takes to deliver one page job to a simulated SCSI printer, as a
// multiple of the time a memcpy of the same bytes takes. Monitor sets up the process-wide
// services, attaches the printer and opens the port, and its PrintOnce sends the shared Job()
// through the monitor's function table. For each iteration the benchmark first lets PieceCopy time
// the copy, then times one print and keeps the quotient. The median goes into a counter, which
// main compares with its goal.
LUMA_DECLARE_RESOURCES(lumaport);

namespace {

constexpr std::int16_t kHead = 1892;
constexpr std::int16_t kFeed = 2788;
constexpr std::int16_t kBandLines = 184;   // the renderer's bands of about 1 MiB
constexpr std::size_t kPiece = 16 * 1024;  // what the spooler hands over per WritePort

std::vector<std::uint8_t> WPage() {
    namespace at = luma::wire::scsi::page_setup;
    luma::portmon::testing::HeaderRecord header;
    header.Set(at::kPageWidth, kHead).Set(at::kPageHeight, kFeed).Set(at::kHeadWidthDots, kHead);
    header.Set(at::kFeedLengthDots, kFeed).Set(at::kQuarterTurn, 0);
    luma::portmon::testing::JobStream s;
    s.Header(header);
    // Sixteen bands, the last from 2760 to 2788 with 28 lines. Each is sent as three windows, one
    // per plane, and y1 is exclusive: the next band starts there.
    for (std::int16_t y = 0; y < kFeed; y += kBandLines) {
        const std::int16_t y1 = static_cast<std::int16_t>(std::min<int>(y + kBandLines, kFeed));
        for (std::int16_t plane = 1; plane <= 3; ++plane) s.Window(plane, 0, y, kHead, y1);
    }
    s.EndOfPage().Print();
    return s.Bytes();
}

const std::vector<std::uint8_t>& Job() {
    static const std::vector<std::uint8_t> job = WPage();
    return job;
}

// Building one resets the shared clock, registry and spooler, so only one should exist at a time.
// The setup stays outside the timed loop.
struct Monitor {
    Monitor() {
        luma::clock::Clock::Instance().UseVirtualClock(0);
        luma::registry::Registry::Instance().Reset();
        luma::spooler::Spooler::Instance().Reset();
        luma::msgbox::MessageBoxes::Instance().SetResponder(
            std::make_shared<luma::msgbox::ScriptedResponder>());
        luma::framework::NoteResourceModule(
            LumaOpenResourceBlob(luma_resources_lumaport, u"lumaport.so"));
        luma::sim::ScsiScenario scenario;
        // The first three numbers appear again in the port name LUMETRA(1:0:4), given to
        // AddPrinter and to pfnOpenPort; change them together.
        scenario.address = {1, 0, 4, 0};
        auto output = std::make_shared<luma::sim::PrintOutput>();
        output->SetKeptSheets(1);
        printer = std::make_shared<luma::sim::ScsiPrinter>(scenario, output);
        luma::devices::AttachScsiDevice(u"\\\\.\\Scanner0", printer);
        std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Bench";
        table = &luma::portmon::InitializeMonitor(key.data())->Monitor;
        luma::spooler::Spooler::Instance().AddPrinter(
            {u"Bench", u"VELDRAN LUMETRA-DX(SCSI)", u"LUMETRA(1:0:4)", u"", {}});
        std::u16string port = u"LUMETRA(1:0:4)";
        // Opened once and reused by every PrintOnce, so opening the port is not part of the
        // figures.
        table->pfnOpenPort(port.data(), &handle);
    }

    bool PrintOnce() {
        std::u16string name = u"Bench";
        HANDLE spooled = nullptr;
        OpenPrinterW(name.data(), &spooled, nullptr);
        DOC_INFO_1W doc{nullptr, nullptr, nullptr};
        // Needed only for a job number to give the monitor; the data bypasses the spooler.
        const DWORD jobId = StartDocPrinterW(spooled, 1, reinterpret_cast<LPBYTE>(&doc));
        ClosePrinter(spooled);
        if (!table->pfnStartDocPort(handle, name.data(), jobId, 1, nullptr)) return false;
        const std::vector<std::uint8_t>& job = Job();
        std::size_t at = 0;
        while (at < job.size()) {
            DWORD written = 0;
            // A job of 40,000 bytes would go as 16,384, 16,384 and 7,232 if each piece is taken
            // whole; `written` decides where the next one starts.
            const DWORD piece = static_cast<DWORD>(std::min(kPiece, job.size() - at));
            if (!table->pfnWritePort(handle, const_cast<std::uint8_t*>(job.data() + at), piece,
                                     &written))
                return false;
            at += written;
        }
        table->pfnEndDocPort(handle);
        luma::spooler::Spooler::Instance().ForgetJob(jobId);
        return true;
    }

    // As a member it is constructed before the constructor's body runs and, being first, destroyed
    // last, so it spans every print.
    luma::clock::ParticipantScope participant;
    std::shared_ptr<luma::sim::ScsiPrinter> printer;
    MONITOR* table = nullptr;
    HANDLE handle = nullptr;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The job's bytes copied in the spooler's pieces, the best of three.
class PieceCopy {
  public:
    // The vector is filled with zeros here, so its memory has been touched before the first copy
    // is timed.
    PieceCopy() : copy_(Job().size()) {}
    double Seconds() {
        const std::vector<std::uint8_t>& job = Job();
        // Larger than any real measure, so the first round always replaces it. Taking the best
        // drops rounds that the system disturbed.
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t at = 0; at < job.size(); at += kPiece)
                std::memcpy(copy_.data() + at, job.data() + at, std::min(kPiece, job.size() - at));
            benchmark::DoNotOptimize(copy_.data());
            benchmark::ClobberMemory();
            // The `::` is needed: inside the class, plain Seconds would find this member, which
            // takes no argument.
            best = std::min(best, ::Seconds(std::chrono::steady_clock::now() - start));
        }
        return best;
    }

  private:
    std::vector<std::uint8_t> copy_;
};

// Argument: 1 the printer lays the dots, 0 it leaves them.
void WPageThroughWritePort(benchmark::State& state) {
    Monitor monitor;
    monitor.printer->SetImageDataIgnored(state.range(0) == 0);
    PieceCopy yardstick;
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        // Timed anew before every print, so both halves of a ratio meet the same state of the
        // machine, and with the benchmark's timer paused, so it does not count as delivery.
        const double copy = yardstick.Seconds();
        state.ResumeTiming();
        // A real clock, since the monitor's own waits pass on the virtual one. A print of 6 ms
        // after a copy of 2 ms gives a ratio of 3.
        const auto start = std::chrono::steady_clock::now();
        if (!monitor.PrintOnce()) {
            state.SkipWithError("the monitor refused the job");
            // A range-based loop does not end by itself after SkipWithError.
            break;
        }
        ratios.push_back(Seconds(std::chrono::steady_clock::now() - start) / copy);
    }
    std::sort(ratios.begin(), ratios.end());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Job().size()));
    // The middle of the sorted ratios, or the upper of the two middle ones: index 2 for both 4 and
    // 5 entries. It is 0 if the first print already failed.
    state.counters["x_memcpy"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["sheets"] = static_cast<double>(monitor.printer->Output().Prints());
    state.SetLabel(state.range(0) ? "dots laid" : "dots left");
}
// The goal in main finds its figure by this function's name and the argument 0; after a renaming
// it would be skipped without a message.
BENCHMARK(WPageThroughWritePort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    using luma::bench::Goal;
    // The empty yardstick makes the ratio come from the counter x_memcpy instead of a second
    // benchmark. A missed goal is printed but does not change the exit status.
    return luma::bench::RunWithGoals(argc, argv,
                                     {Goal{"SCSI delivery WritePort -> simulator / memcpy",
                                           "WPageThroughWritePort/0", "", "x_memcpy", 2.0}});
}
