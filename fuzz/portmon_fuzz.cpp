// Arbitrary job streams through the SCSI port monitor's WritePort, in
// arbitrary chunk sizes, against the simulated SCSI printer. The first input
// byte chooses whether a valid job header goes first and how the stream is
// cut; the rest is the stream.
//
// What does not depend on the input is done once: the monitor, the printer,
// the port's discovery and opening. Each input is one job on the open port
// (BeginJob, what StartDocPort does once the port list is fresh), which
// starts from the port as it was opened.
#include <cstddef>
#include <cstdint>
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
#include "portmon/job_start.h"
#include "portmon/monitor_entry.h"
#include "portmon/monitor_lock.h"
#include "portmon/scsi_port.h"
#include "sim/scsi_printer.h"
#include "tests/support/scsi_job_stream.h"
#include "ui/framework/module_handle.h"

LUMA_DECLARE_RESOURCES(lumaport);

namespace {

constexpr char16_t kPrinter[] = u"Fuzz";
constexpr char16_t kPort[] = u"LUMETRA(1:0:4)";

// Retries a few messages, then cancels, so that every job ends.
class FewRetries : public luma::msgbox::Responder {
  public:
    int Answer(const luma::msgbox::MessageBoxRecord& box) override {
        if (++shown_ % 4 == 0) return luma::msgbox::CloseAnswerOf(box.style);
        const auto buttons = luma::msgbox::ButtonsOf(box.style);
        return buttons.empty() ? IDOK : buttons.front();
    }

  private:
    int shown_ = 0;
};

struct World {
    World() {
        luma::clock::Clock::Instance().UseVirtualClock(0);
        luma::msgbox::MessageBoxes::Instance().SetResponder(std::make_shared<FewRetries>());
        luma::framework::NoteResourceModule(
            LumaOpenResourceBlob(luma_resources_lumaport, u"lumaport.so"));
        luma::sim::ScsiScenario scenario;
        scenario.address = {1, 0, 4, 0};
        auto output = std::make_shared<luma::sim::PrintOutput>();
        output->SetKeptSheets(1);
        luma::devices::AttachScsiDevice(u"\\\\.\\Scanner0",
                                        std::make_shared<luma::sim::ScsiPrinter>(scenario, output));
        std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Fuzz";
        table = &luma::portmon::InitializeMonitor(key.data())->Monitor;
        AddPrinter();
        std::u16string portName = kPort;
        table->pfnAddPort(nullptr, nullptr, nullptr);  // the port list, as the spooler fills it
        table->pfnOpenPort(portName.data(), &handle);
        port = static_cast<luma::portmon::ScsiPort*>(handle);
        opened = port->transport.header;
    }
    static void AddPrinter() {
        luma::spooler::Spooler::Instance().AddPrinter(
            {kPrinter, u"VELDRAN LUMETRA-DX(SCSI)", kPort, u"", {}});
    }
    MONITOR* table = nullptr;
    HANDLE handle = nullptr;
    luma::portmon::ScsiPort* port = nullptr;
    luma::portmon::HeaderBytes opened{};  // the header area of the freshly opened port
};

std::vector<std::uint8_t> ValidHeader() {
    namespace at = luma::wire::scsi::page_setup;
    luma::portmon::testing::HeaderRecord header;
    header.Set(at::kPageWidth, 400).Set(at::kPageHeight, 300).Set(at::kHeadWidthDots, 400);
    header.Set(at::kFeedLengthDots, 300)
        .Set(at::kSharpness, 3)
        .Set(at::kCutCount, 2)
        .Set(at::kPrintingMode, 1);
    return luma::portmon::testing::JobStream().Header(header).Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    // This thread takes part in the virtual clock for the one input only: a
    // scope that lived to the end of the process would outlive the clock's
    // record of the thread.
    luma::clock::ParticipantScope participant;
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    std::vector<std::uint8_t> stream;
    if (control & 0x80) stream = ValidHeader();
    stream.insert(stream.end(), data + 1, data + size);

    std::u16string printer = kPrinter;
    HANDLE spooled = nullptr;
    OpenPrinterW(printer.data(), &spooled, nullptr);
    DOC_INFO_1W doc{nullptr, nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(spooled, 1, reinterpret_cast<LPBYTE>(&doc));
    ClosePrinter(spooled);

    // The header area and the last message outlive a job on a port; each
    // input starts from the port as it was opened.
    world.port->transport.header = world.opened;
    world.port->transport.messageId = 0;
    bool begun = false;
    {
        luma::portmon::MonitorLock lock;
        begun = luma::portmon::BeginJob(*world.port, printer.data(), jobId);
    }
    if (begun) {
        std::uint32_t cut = control & 0x7F;
        std::size_t at = 0;
        for (int calls = 0; at < stream.size() && calls < 4096; ++calls) {
            cut = cut * 1103515245u + 12345u;
            const std::size_t piece = std::min<std::size_t>(
                1 + (cut >> 16) % 97 * ((control & 0x40) ? 331 : 1), stream.size() - at);
            DWORD written = 0;
            if (!world.table->pfnWritePort(world.handle, stream.data() + at,
                                           static_cast<DWORD>(piece), &written))
                break;
            at += written;
        }
        world.table->pfnEndDocPort(world.handle);
    }
    // An input leaves nothing behind (its job, the port's status reports, the
    // boxes shown): the next one starts from the same state, and memory does
    // not grow from run to run.
    luma::spooler::Spooler::Instance().Reset();
    World::AddPrinter();
    luma::msgbox::MessageBoxes::Instance().ClearShown();
    return 0;
}
