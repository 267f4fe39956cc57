// The language monitor's pass-through: one "W" page (1892 x 2788 dots, 16
// colour bands) through lumalangmon's WritePort to the printer, on the
// virtual clock so that the waits of the status protocol cost nothing. The
// figures to compare are bytes per second of job stream against a memcpy of
// the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "platform/lpt_monitor.h"
#include "platform/msgbox.h"
#include "platform/parallel_backend.h"
#include "platform/resource.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "sim/lpt_printer.h"
#include "wire/block_records.h"
#include "wire/lookup_tables.h"

// Times one whole page job on its way through a language monitor's port calls, into a printer that
// only answers status requests and into the simulated printer, with a plain memcpy and the
// simulated printer alone as yardsticks. Page() builds the job stream once, and the four
// benchmarks share it and hand it on in pieces of kPiece bytes. World prepares the process-wide
// clock, registry, spooler and message boxes a single time, and SendJob then plays the spooler's
// part for one job. Each monitor benchmark attaches its own device under kPort before the first
// job and detaches it after the last.
LUMA_DECLARE_RESOURCES(lumalangmon);

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kWidth = 1892;
constexpr std::uint16_t kHeight = 2788;
constexpr std::uint16_t kBandRows = 184;
constexpr std::size_t kPiece = 64 * 1024;  // what the spooler hands down at a time
constexpr char16_t kPrinter[] = u"VELDRAN LUMETRA-DX(LPT/USB)";
constexpr char16_t kPort[] = u"USB001";

namespace block = luma::wire::block;

// Appends a block: `head`, zeros to the end; returns where it starts.
std::size_t Block(Bytes& s, std::span<const std::uint8_t> head) {
    // The result is an offset and not a pointer, because a later append may move the buffer.
    // `head` must be no longer than kBlockBytes: the loop copies its whole length, and the resize
    // makes room for one block only.
    const std::size_t at = s.size();
    s.resize(at + block::kBlockBytes, 0);
    for (std::size_t i = 0; i < head.size(); ++i) s[at + i] = head[i];
    return at;
}

// High byte first: 1892 is 0x0764, so 0x07 goes to `at` and 0x64 to `at + 1`. Bits above the low
// 16 are dropped, and both bytes must already exist in `s`.
void PutBe16(Bytes& s, std::size_t at, unsigned value) {
    s[at] = static_cast<std::uint8_t>(value >> 8);
    s[at + 1] = static_cast<std::uint8_t>(value);
}

// The page as the rendering plug-in writes it for the LPT/USB model.
Bytes WPage() {
    // The whole page at once: every block and band goes in without moving what came before.
    Bytes s;
    // The colour bytes come to 3 * 1892 * 2788 = 15,824,688; the 1024 extra blocks are room for
    // commands, parameter pages, tables and padding.
    s.reserve(std::size_t{3} * kWidth * kHeight + 64 * block::kBlockBytes * 16);
    s.resize(block::kBlockBytes, 0);
    Block(s, block::kStartOfPage);
    // Offsets of the three parameter pages, in the order of the codes below. A further code needs
    // a larger array.
    std::size_t pages[3] = {};
    int n = 0;
    for (std::uint8_t code :
         {block::kImageSizePage, block::kPrintOptionsPage, block::kImageQualityPage}) {
        Block(s, block::kParameterPageCommand);
        const std::uint8_t head[2] = {code, block::kParameterPageLength};
        pages[n++] = Block(s, head);
    }
    // Page 0x20: the image size; 0x21: one copy, margin cut; 0x22: sharpness 1.
    std::uint8_t* p20 = &s[pages[0]];
    // p20, p21 and p22 point into `s` and hold only while nothing is appended, so all three pages
    // are in place before the first is filled in.
    p20[3] = 0x0A, p20[4] = 0x10, p20[19] = 0x51;
    PutBe16(s, pages[0] + block::image_size_page::kWidth, kWidth);
    PutBe16(s, pages[0] + block::image_size_page::kHeight, kHeight);
    namespace options = block::print_options_page;
    std::uint8_t* p21 = &s[pages[1]];
    p21[options::kCutFlags] = 0xA2, p21[options::kOptionFlags] = 0xA8,
    p21[options::kMarginCutOffered] = 0x01;
    p21[options::kCopies] = 1, p21[options::kMarginCut] = 0x01;
    std::uint8_t* p22 = &s[pages[2]];
    p22[3] = 0xA0, p22[block::image_quality_page::kSharpness] = 1;
    Block(s, block::kLookupTablesCommand);
    // Every table gets the same ramp: the index starts again at 0 after each kLookupTableBytes,
    // and its low byte is the entry.
    for (std::size_t i = 0; i < luma::wire::kLookupTablesBytes; ++i)
        s.push_back(static_cast<std::uint8_t>(i % luma::wire::kLookupTableBytes));
    // Bands run from the bottom of the page to its top, so the short one comes last: 2788 = 15 *
    // 184 + 28 gives y = 2604, 2420 and so on down to 28, then 28 rows at y = 0.
    for (int top = kHeight; top > 0; top -= kBandRows) {
        int rows = top >= kBandRows ? kBandRows : top;
        int y = top - rows;
        const std::size_t band = Block(s, block::kColorBand);
        PutBe16(s, band + block::band::kY, static_cast<unsigned>(y));
        PutBe16(s, band + block::band::kWidth, kWidth);
        PutBe16(s, band + block::band::kHeight, static_cast<unsigned>(rows));
        // Three bytes a dot: a full band has 3 * 1892 * 184 = 1,044,384 bytes, the last one 3 *
        // 1892 * 28 = 158,928.
        std::size_t length = std::size_t{3} * kWidth * static_cast<std::size_t>(rows);
        std::size_t at = s.size();
        // Sized to the padded length but filled below only up to `length`, so the padding stays
        // zero.
        s.resize(at + block::PaddedLength(length), 0);
        // A pattern that shifts with the band: at y = 2604 it starts 44, 51, 58, since 2604 & 0xFF
        // is 44.
        for (std::size_t i = 0; i < length; ++i)
            s[at + i] = static_cast<std::uint8_t>((i * 7 + y) & 0xFF);
    }
    Block(s, block::kPrint);
    s.resize(s.size() + block::kTrailingZeroBlocks * block::kBlockBytes, 0);
    return s;
}

// Built on the first call and kept until the program ends. The benchmarks fetch it ahead of their
// loops, so building it is not timed.
const Bytes& Page() {
    static const Bytes page = WPage();
    return page;
}

// A printer that takes everything and answers every status request with
// "ready": what the monitor costs by itself.
class NullPrinter : public luma::devices::ParallelDeviceBackend {
  public:
    std::size_t Write(std::span<const std::uint8_t> data) override {
        // Only a lone 64-byte write with one of these two openings counts as a status request; the
        // same bytes inside a larger piece of the job do not.
        if (data.size() == 64 && data[0] == 0x1B && (data[1] == 0x72 || data[1] == 0x74))
            pending_ = true;
        return data.size();
    }
    std::size_t Read(std::span<std::uint8_t> data) override {
        // One answer per request: without a request, or with room for fewer than 8 bytes, nothing
        // is read. A short buffer leaves the request pending for the next call.
        if (!pending_ || data.size() < 8) return 0;
        pending_ = false;
        const std::uint8_t ready[8] = {0xE4, 0x72, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
        std::memcpy(data.data(), ready, 8);
        return 8;
    }
    std::optional<std::vector<std::uint8_t>> DeviceId() override {
        std::string id = "MFG:VELDRAN;MDL:LUMETRA;CMD:VELDRAN;";
        // An IEEE 1284 device ID starts with its length, high byte first, counting those two
        // bytes: 36 characters give 0, 38. With the high byte fixed at 0, the string may have at
        // most 253 characters.
        std::vector<std::uint8_t> out{0, static_cast<std::uint8_t>(id.size() + 2)};
        out.insert(out.end(), id.begin(), id.end());
        return out;
    }
    std::optional<luma::devices::Ieee1284Modes> Negotiate(luma::devices::Ieee1284Modes r) override {
        return r;
    }

  private:
    std::atomic<bool> pending_{false};
};

// The surroundings the monitor runs in, and the spooler's side of a job. The constructor resets
// process-wide singletons, so it must not run while a job is under way.
class World {
  public:
    World() {
        luma::clock::Clock::Instance().UseVirtualClock(1000);
        luma::registry::Registry::Instance().Reset();
        luma::spooler::Spooler::Instance().Reset();
        // Message boxes are answered by script, so none can hold up a run waiting for a user.
        luma::msgbox::MessageBoxes::Instance().SetResponder(
            std::make_shared<luma::msgbox::ScriptedResponder>(IDCANCEL));
        luma::langmon::AttachProcess(
            LumaOpenResourceBlob(luma_resources_lumalangmon, u"lumalangmon.so"));
        std::u16string key =
            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Bench Language Monitor";
        table_ = luma::langmon::InitializeLanguageMonitor(key.data());
        luma::spooler::Spooler::Instance().AddPrinter({kPrinter, kPrinter, kPort, u"", {}});
    }
    // One job of the page through the monitor; false when it did not go through whole.
    bool SendJob(const Bytes& stream) {
        // Declared first, so it is released last, after the port is closed and the job forgotten.
        luma::clock::ParticipantScope participant;
        std::u16string port = kPort, printer = kPrinter;
        HANDLE spooler = nullptr;
        OpenPrinterW(printer.data(), &spooler, nullptr);
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"W"), nullptr, nullptr};
        // The spooler is asked only for a job number. The page itself does not pass through it but
        // goes straight to the monitor's WritePort below, so the handle can be closed at once.
        DWORD jobId = StartDocPrinterW(spooler, 1, reinterpret_cast<LPBYTE>(&doc));
        ClosePrinter(spooler);
        MONITOR& m = table_->Monitor;
        HANDLE handle = nullptr;
        // The language monitor sits on top of a port monitor, which is handed to it here as the
        // layer that reaches the device.
        if (!m.pfnOpenPortEx(port.data(), printer.data(), &handle, LumaLptPortMonitor()))
            return false;
        bool ok =
            m.pfnStartDocPort(handle, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&doc));
        std::size_t at = 0;
        while (ok && at < stream.size()) {
            DWORD written = 0;
            DWORD piece = static_cast<DWORD>(std::min(kPiece, stream.size() - at));
            ok = m.pfnWritePort(handle, const_cast<LPBYTE>(stream.data() + at), piece, &written);
            // Advances by what was taken, not by what was offered, so a partial write resumes at
            // the first byte left over.
            at += written;
        }
        // Reached after a failed write too, so that the port is closed again before the next job
        // opens it.
        m.pfnEndDocPort(handle);
        m.pfnClosePort(handle);
        luma::spooler::Spooler::Instance().ForgetJob(jobId);
        return ok && at == stream.size();
    }

  private:
    LPMONITOREX table_ = nullptr;
};

// Shared by both monitor benchmarks; the first to run pays for the setup, before its timed loop.
World& TheWorld() {
    static World world;
    return world;
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes& page = Page();
    // One piece long and overwritten by each copy, so the yardstick reads the whole page but
    // writes to the same 64 KiB.
    Bytes copy(kPiece);
    for (auto _ : state) {
        for (std::size_t at = 0; at < page.size(); at += kPiece)
            std::memcpy(copy.data(), page.data() + at, std::min(kPiece, page.size() - at));
        // Keeps the compiler from dropping copies whose result nobody reads.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonitorToNullPrinter(benchmark::State& state) {
    World& world = TheWorld();
    auto device = std::make_shared<NullPrinter>();
    luma::devices::AttachParallelDevice(kPort, device);
    const Bytes& page = Page();
    for (auto _ : state)
        if (!world.SendJob(page)) state.SkipWithError("the job did not go through");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    // Frees kPort, since the next benchmark attaches a different printer under the same name.
    luma::devices::DetachAllParallelDevices();
}
BENCHMARK(BM_MonitorToNullPrinter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonitorToSimulatedPrinter(benchmark::State& state) {
    World& world = TheWorld();
    auto output = std::make_shared<luma::sim::PrintOutput>();
    // With a single sheet kept, memory does not grow with the number of iterations.
    output->SetKeptSheets(1);
    auto printer = std::make_shared<luma::sim::LptPrinter>(luma::sim::LptScenario{}, output);
    luma::devices::AttachParallelDevice(kPort, printer);
    const Bytes& page = Page();
    for (auto _ : state)
        if (!world.SendJob(page)) state.SkipWithError("the job did not go through");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    // Counts the pages this printer put out in this run; it is a new printer each time the
    // function is called.
    state.counters["sheets"] = static_cast<double>(printer->Prints());
    luma::devices::DetachAllParallelDevices();
}
BENCHMARK(BM_MonitorToSimulatedPrinter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page written straight into the simulated printer, without the
// monitor: what the printer's sheet model costs by itself.
void BM_SimulatedPrinterAlone(benchmark::State& state) {
    auto output = std::make_shared<luma::sim::PrintOutput>();
    output->SetKeptSheets(1);
    // Not attached to any port: the pieces go directly to its Write, in the size SendJob uses, so
    // the difference from the benchmark above is the monitor's share.
    auto printer = std::make_shared<luma::sim::LptPrinter>(luma::sim::LptScenario{}, output);
    const Bytes& page = Page();
    for (auto _ : state)
        for (std::size_t at = 0; at < page.size(); at += kPiece)
            printer->Write(std::span(page.data() + at, std::min(kPiece, page.size() - at)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["sheets"] = static_cast<double>(printer->Prints());
}
BENCHMARK(BM_SimulatedPrinterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
