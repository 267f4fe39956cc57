/*
 * Sets up printers, settings records and pages for the rendering tests and runs a page through the
 * plug-in. RenderPage ties the pieces together: it registers a TestPrinter, opens a device context
 * on its handle with the caller's record, starts a spool job and passes that job's id to StartDoc.
 * EndJob then returns the bytes the spooler holds for the job. Failed setup or printing throws
 * std::runtime_error.
 */
#include "tests/support/render_fixture.h"

#include <atomic>
#include <random>
#include <stdexcept>

#include "platform/resource.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "settings/settings_holder.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace luma::render::testing {
namespace {

HMODULE TablesModule() {
    static HMODULE module = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender-tables");
    return module;
}

}  // namespace

const std::vector<PaperCase>& AllPaperCases() {
    // Landscape rows swap the portrait sizes and flip the quarter turn: M is 1112 x 1592 with a
    // turn, then 1592 x 1112 without. L and Postcard differ only in name, code and, in landscape,
    // the half-turn flag.
    static const std::vector<PaperCase> cases = {
        {"M", 292, 1, 1112, 1592, 92, 133, 1113, 1591, 1, 0, 312},
        {"M", 292, 2, 1592, 1112, 133, 92, 1591, 1113, 0, 0, 216},
        {"L", 293, 1, 1268, 1892, 105, 158, 1268, 1891, 1, 0, 272},
        {"L", 293, 2, 1892, 1268, 158, 105, 1891, 1268, 0, 0, 184},
        {"W", 294, 1, 1892, 2788, 158, 232, 1891, 2788, 0, 0, 184},
        {"W", 294, 2, 2788, 1892, 232, 158, 2788, 1891, 1, 0, 120},
        {"X", 295, 1, 1592, 2176, 133, 181, 1591, 2178, 0, 0, 216},
        {"X", 295, 2, 2176, 1592, 181, 133, 2178, 1591, 1, 0, 160},
        {"Postcard", 296, 1, 1268, 1892, 105, 158, 1268, 1891, 1, 0, 272},
        {"Postcard", 296, 2, 1892, 1268, 158, 105, 1891, 1268, 0, 1, 184},
    };
    return cases;
}

TestPrinter::TestPrinter(int model) {
    static std::atomic<int> serial{0};
    // The letter wraps round after 26 printers but the number keeps counting, which keeps the
    // names apart.
    name_ = u"render test printer " +
            std::u16string(1, static_cast<char16_t>(u'A' + serial++ % 26)) +
            luma::ToUtf16(std::to_string(serial.load()));
    luma::spooler::PrinterRecord record;
    record.name = name_;
    record.driverName =
        model == kScsiModel ? u"VELDRAN LUMETRA-DX(SCSI)" : u"VELDRAN LUMETRA-DX(LPT/USB)";
    record.portName = model == kScsiModel ? u"LUMSCSI1:" : u"USB001";
    if (!luma::spooler::Spooler::Instance().AddPrinter(record))
        throw std::runtime_error("printer exists");
    if (!OpenPrinterW(name_.data(), &handle_, nullptr))
        throw std::runtime_error("cannot open the printer");
}

TestPrinter::~TestPrinter() {
    // A job left open, as when a test throws, is ended while the handle is still valid; the
    // printer goes last.
    if (job_) EndJob();
    ClosePrinter(handle_);
    luma::spooler::Spooler::Instance().RemovePrinter(name_);
}

DWORD TestPrinter::StartJob() {
    std::u16string doc = u"test page";
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    job_ = StartDocPrinterW(handle_, 1, reinterpret_cast<LPBYTE>(&info));
    return job_;
}

std::vector<std::uint8_t> TestPrinter::EndJob() {
    EndDocPrinter(handle_);
    auto job = luma::spooler::Spooler::Instance().FindJob(job_);
    std::vector<std::uint8_t> data = job ? job->data : std::vector<std::uint8_t>{};
    luma::spooler::Spooler::Instance().ForgetJob(job_);
    // Zero marks that no job is open, so the destructor does not end this one again.
    job_ = 0;
    return data;
}

DriverDevMode JobRecord(HANDLE printer, SHORT paperCode, SHORT orientation) {
    luma::settings::SettingsHolder holder;
    if (!holder.OpenForHandle(TablesModule(), printer) || !holder.LoadDefaults())
        throw std::runtime_error("the printer's defaults cannot be built");
    // A copy, so the result outlives the holder; fields other than paper and orientation keep
    // their defaults.
    DriverDevMode record = *holder.Record();
    record.dmPublic.dmPaperSize = paperCode;
    record.dmPublic.dmOrientation = orientation;
    return record;
}

const luma::host::RenderPlugin& Plugin() {
    static luma::host::RenderPlugin plugin;
    return plugin;
}

luma::host::Image SyntheticImage(long width, long height, unsigned seed) {
    luma::host::Image image = luma::host::MakeImage(width, height);
    std::mt19937 noise(seed);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            // One draw serves all three channels from separate bits. Sums wrap at 256: x = 40
            // gives 280, stored as 24 plus noise of 0 to 15. The same seed repeats the same image.
            const unsigned n = noise();
            p[0] = static_cast<std::uint8_t>(x * 7 + (n & 0x0F));
            p[1] = static_cast<std::uint8_t>(y * 5 + ((n >> 4) & 0x0F));
            p[2] = static_cast<std::uint8_t>((x ^ y) + ((n >> 8) & 0x3F));
        }
    return image;
}

std::vector<std::uint8_t> RenderPage(int model, const DriverDevMode& record,
                                     const luma::host::Image* image) {
    TestPrinter printer(model);
    // Declared after the printer, so it is destroyed first, while the handle is still open.
    luma::host::DeviceContext dc(Plugin(), printer.Handle(), &record.dmPublic);
    const DWORD job = printer.StartJob();
    if (!dc.StartDoc(u"page", job) || !dc.PrintPage(image) || !dc.EndDoc())
        throw std::runtime_error("a hook failed while printing");
    return printer.EndJob();
}

}  // namespace luma::render::testing
